#include "filejob/FileJob.h"

#include "LiteralTransforms.h"
#include "TestFiles.h"
#include "filejob/Messages.h"
#include "scramble/KindByte.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace vortan {
namespace {

using test::Bytes;
using test::FaultyFileSystem;
using test::ReadFile;
using test::ScriptedUi;
using test::TempDir;
using test::WriteFile;
namespace msg = messages;

constexpr std::size_t PlainSize = 3000;
const std::string CsKey = "cl\xE9"; // "clé"

std::string E(const char* kind, const char* text)
{
    return std::string(kind) + ": " + text;
}

// A directory of files in every state the job must cope with.
class JobFixture
{
public:
    JobFixture()
    {
        const Bytes plain = test::PatternBytes(PlainSize, 1);
        WriteFile(path("plain"), plain);
        ::chmod(path("plain").c_str(), 0640);
        Bytes simple = literal::TransformBody(ScrambleKind::SimpleCS, JobDirection::Scramble, "", plain);
        simple.insert(simple.begin(), 200);
        WriteFile(path("simple-cs"), simple);
        Bytes keyed = literal::TransformBody(ScrambleKind::KeyedCS, JobDirection::Scramble, CsKey, plain);
        keyed.insert(keyed.begin(), 5);
        WriteFile(path("keyed-cs"), keyed);
        WriteFile(path("empty"), {});
        WriteFile(path("existing"), {'o', 'l', 'd'});
        WriteFile(path("readonly"), {'k', 'e', 'e', 'p'});
        ::chmod(path("readonly").c_str(), 0444);
        ::mkdir(path("dir").c_str(), 0755);
        ::mkfifo(path("fifo").c_str(), 0644);
        if (::symlink(path("plain").c_str(), path("link-to-plain").c_str()) != 0 ||
            ::link(path("plain").c_str(), path("hard-plain").c_str()) != 0) {
            throw std::runtime_error("cannot make links");
        }
        for (const char* name : {"plain", "simple-cs", "keyed-cs", "empty", "existing", "readonly", "hard-plain"}) {
            m_before[name] = Snapshot(name);
        }
    }

    std::string path(const std::string& name) const { return name.empty() ? "" : m_dir.path(name); }

    struct FileState
    {
        std::optional<Bytes> bytes;
        mode_t mode = 0;
        bool operator==(const FileState& other) const { return bytes == other.bytes && mode == other.mode; }
    };

    FileState Snapshot(const std::string& name) const { return {ReadFile(path(name)), test::ModeOf(path(name))}; }

    const std::map<std::string, FileState>& before() const { return m_before; }

private:
    TempDir m_dir;
    std::map<std::string, FileState> m_before;
};

struct JobCase
{
    const char* name;
    Dialog dialog;
    ScrambleKind kind;
    std::string key;
    std::string source;
    std::string destination;
    std::vector<bool> answers;
    std::function<void(FaultyFileSystem&)> faults;
    JobOutcome outcome;
    std::vector<std::string> events;
    std::vector<std::string> changed; // files that may change; every other one must stay as it was
    std::vector<std::string> absent;  // files that must not exist afterwards
};

void PrintTo(const JobCase& row, std::ostream* out)
{
    *out << row.name;
}

JobDirection DirectionOf(Dialog dialog)
{
    return dialog == Dialog::form2 ? JobDirection::Unscramble : JobDirection::Scramble;
}

class FileJobCaseTest : public ::testing::TestWithParam<JobCase>
{
};

TEST_P(FileJobCaseTest, ShowsTheRightBoxesAndLeavesTheRightFiles)
{
    const JobCase& c = GetParam();
    JobFixture files;
    FaultyFileSystem fs;
    if (c.faults) {
        c.faults(fs);
    }
    ScriptedUi ui;
    ui.answers.assign(c.answers.begin(), c.answers.end());

    FileJobRequest request;
    request.dialog = c.dialog;
    request.kind = c.kind;
    request.direction = DirectionOf(c.dialog);
    request.key = c.key;
    request.sourcePath = files.path(c.source);
    request.destinationPath = files.path(c.destination);

    EXPECT_EQ(RunOkCommand(request, ui, fs), c.outcome);
    EXPECT_EQ(ui.events, c.events);
    EXPECT_TRUE(ui.answers.empty()) << "questions the job should have asked were not asked";

    for (const auto& [name, state] : files.before()) {
        if (std::find(c.changed.begin(), c.changed.end(), name) == c.changed.end() &&
            std::find(c.absent.begin(), c.absent.end(), name) == c.absent.end()) {
            EXPECT_EQ(files.Snapshot(name), state) << name << " was changed";
        }
    }
    for (const std::string& name : c.absent) {
        EXPECT_FALSE(ReadFile(files.path(name))) << name << " should not exist";
    }
    struct stat st
    {
    };
    EXPECT_EQ(::stat(files.path("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "a special file was replaced";
}

const std::string Max3000 = "maximum 3000";
const std::string Max3001 = "maximum 3001";

const std::vector<std::string> ScrambledOverForm4 = {Max3000, "show over Form4", "hide", E("message", msg::Scrambled)};

std::vector<JobCase> JobCases()
{
    using K = ScrambleKind;
    const auto none = std::function<void(FaultyFileSystem&)>();
    return {
        // The dialogs' key checks: no job at all.
        {"key_too_short",
         Dialog::Form3,
         K::KeyedCS,
         "ab",
         "plain",
         "out",
         {},
         none,
         JobOutcome::KeyRefused,
         {E("attention", msg::KeyTooShort)},
         {},
         {"out"}},
        {"key_of_three_accepted",
         Dialog::Form3,
         K::KeyedOM,
         "abc",
         "plain",
         "out",
         {},
         none,
         JobOutcome::Succeeded,
         {Max3000, "show over Form3", "hide", E("message", msg::Scrambled)},
         {},
         {}},
        {"unscramble_keyed_cs_without_key",
         Dialog::form2,
         K::KeyedCS,
         "",
         "keyed-cs",
         "out",
         {},
         none,
         JobOutcome::KeyRefused,
         {E("attention", msg::KeyMissingCS)},
         {},
         {"out"}},
        {"unscramble_keyed_om_without_key",
         Dialog::form2,
         K::KeyedOM,
         "",
         "plain",
         "out",
         {},
         none,
         JobOutcome::KeyRefused,
         {E("attention", msg::KeyMissingOM)},
         {},
         {"out"}},
        {"unscramble_with_one_character",
         Dialog::form2,
         K::KeyedOM,
         "x",
         "plain",
         "out",
         {},
         none,
         JobOutcome::Succeeded,
         {Max3000, "show over form2", "hide", E("message", msg::Unscrambled)},
         {},
         {}},
        {"unscramble_keyless_needs_no_key",
         Dialog::form2,
         K::SimpleCS,
         "",
         "simple-cs",
         "out",
         {},
         none,
         JobOutcome::Succeeded,
         {Max3001, "show over form2", "hide", E("message", msg::Unscrambled)},
         {},
         {}},

        // Path checks.
        {"no_source_path",
         Dialog::Form4,
         K::SimpleCS,
         "",
         "",
         "out",
         {},
         none,
         JobOutcome::Quit,
         {E("error", msg::NoSource)},
         {},
         {"out"}},
        {"source_missing",
         Dialog::Form4,
         K::SimpleCS,
         "",
         "nothing",
         "out",
         {},
         none,
         JobOutcome::Quit,
         {E("error", msg::SourceMissing)},
         {},
         {"out"}},
        {"source_is_a_directory",
         Dialog::Form4,
         K::SimpleCS,
         "",
         "dir",
         "out",
         {},
         none,
         JobOutcome::Quit,
         {E("error", msg::SourceMissing)},
         {},
         {"out"}},
        {"source_is_a_fifo",
         Dialog::Form4,
         K::SimpleCS,
         "",
         "fifo",
         "out",
         {},
         none,
         JobOutcome::Quit,
         {E("error", msg::SourceMissing)},
         {},
         {"out"}},
        {"no_destination_path",
         Dialog::Form4,
         K::SimpleCS,
         "",
         "plain",
         "",
         {},
         none,
         JobOutcome::Quit,
         {E("error", msg::NoDestination)},
         {},
         {}},
        {"destination_is_a_directory",
         Dialog::Form4,
         K::SimpleCS,
         "",
         "plain",
         "dir",
         {},
         none,
         JobOutcome::Quit,
         {Max3000, E("error", msg::WriteError)},
         {},
         {}},
        {"destination_ends_with_separator",
         Dialog::Form4,
         K::SimpleCS,
         "",
         "plain",
         "out/",
         {},
         none,
         JobOutcome::Quit,
         {Max3000, E("error", msg::WriteError)},
         {},
         {"out"}},
        {"destination_is_a_fifo",
         Dialog::Form4,
         K::SimpleCS,
         "",
         "plain",
         "fifo",
         {},
         none,
         JobOutcome::Quit,
         {E("error", msg::WriteError)},
         {},
         {}},
        {"destination_is_the_source",
         Dialog::Form4,
         K::SimpleCS,
         "",
         "plain",
         "plain",
         {},
         none,
         JobOutcome::Quit,
         {E("error", msg::SameFile)},
         {},
         {}},
        {"destination_links_to_the_source",
         Dialog::Form4,
         K::SimpleCS,
         "",
         "plain",
         "link-to-plain",
         {},
         none,
         JobOutcome::Quit,
         {E("error", msg::SameFile)},
         {},
         {}},
        {"destination_is_a_hard_link_of_the_source",
         Dialog::form2,
         K::SimpleOM,
         "",
         "plain",
         "hard-plain",
         {},
         none,
         JobOutcome::Quit,
         {E("error", msg::SameFile)},
         {},
         {}},

        // Replacing an existing destination.
        {"replace_answered_no",
         Dialog::Form4,
         K::SimpleCS,
         "",
         "plain",
         "existing",
         {false},
         none,
         JobOutcome::Quit,
         {E("yes/no", msg::ReplaceDestination)},
         {},
         {}},
        {"replace_answered_yes",
         Dialog::Form4,
         K::SimpleCS,
         "",
         "plain",
         "existing",
         {true},
         none,
         JobOutcome::Succeeded,
         {E("yes/no", msg::ReplaceDestination), Max3000, "show over Form4", "hide", E("message", msg::Scrambled)},
         {"existing"},
         {}},
        {"write_protected_kept",
         Dialog::Form4,
         K::SimpleOM,
         "",
         "plain",
         "readonly",
         {true, false},
         none,
         JobOutcome::Quit,
         {E("yes/no", msg::ReplaceDestination), E("confirmation", msg::DestinationProtected)},
         {},
         {}},
        {"write_protected_replaced",
         Dialog::Form4,
         K::SimpleOM,
         "",
         "plain",
         "readonly",
         {true, true},
         none,
         JobOutcome::Succeeded,
         {E("yes/no", msg::ReplaceDestination), E("confirmation", msg::DestinationProtected), Max3000,
          "show over Form4", "hide", E("message", msg::Scrambled)},
         {"readonly"},
         {}},
        {"destination_cannot_be_deleted",
         Dialog::Form4,
         K::SimpleOM,
         "",
         "plain",
         "existing",
         {true, true},
         [](FaultyFileSystem& fs) { fs.failDelete = true; },
         JobOutcome::Quit,
         {E("yes/no", msg::ReplaceDestination), E("confirmation", msg::DestinationProtected),
          E("error", msg::DestinationNotDeleted)},
         {},
         {}},

        // The kind byte of a CS source.
        {"simple_cs_file_unscrambled_as_keyed",
         Dialog::form2,
         K::KeyedCS,
         CsKey,
         "simple-cs",
         "out",
         {},
         none,
         JobOutcome::WrongFormat,
         {Max3001, E("error", msg::WrongFormat)},
         {},
         {"out"}},
        {"keyed_cs_file_unscrambled_as_simple",
         Dialog::form2,
         K::SimpleCS,
         "",
         "keyed-cs",
         "out",
         {},
         none,
         JobOutcome::WrongFormat,
         {Max3001, E("error", msg::WrongFormat)},
         {},
         {"out"}},
        {"empty_source_unscrambled_as_cs",
         Dialog::form2,
         K::SimpleCS,
         "",
         "empty",
         "out",
         {},
         none,
         JobOutcome::WrongFormat,
         {"maximum 0", E("error", msg::WrongFormat)},
         {},
         {"out"}},
        {"wrong_format_after_replacing",
         Dialog::form2,
         K::SimpleCS,
         "",
         "keyed-cs",
         "existing",
         {true},
         none,
         JobOutcome::WrongFormat,
         {E("yes/no", msg::ReplaceDestination), Max3001, E("error", msg::WrongFormat)},
         {},
         {"existing"}},

        // Failing file operations: the incomplete destination never stays behind.
        {"source_cannot_be_opened_keyed",
         Dialog::Form3,
         K::KeyedCS,
         "abc",
         "plain",
         "out",
         {},
         [](FaultyFileSystem& fs) { fs.failOpenForReading = true; },
         JobOutcome::Quit,
         {E("error", msg::ReadErrorKeyed)},
         {},
         {"out"}},
        {"source_cannot_be_opened_simple",
         Dialog::Form4,
         K::SimpleCS,
         "",
         "plain",
         "out",
         {},
         [](FaultyFileSystem& fs) { fs.failOpenForReading = true; },
         JobOutcome::Quit,
         {E("error", msg::ReadError)},
         {},
         {"out"}},
        {"kind_byte_read_fails",
         Dialog::form2,
         K::SimpleCS,
         "",
         "simple-cs",
         "out",
         {},
         [](FaultyFileSystem& fs) { fs.failReadAtCall = 1; },
         JobOutcome::Quit,
         {Max3001, E("error", msg::ReadError)},
         {},
         {"out"}},
        {"destination_cannot_be_created",
         Dialog::Form4,
         K::SimpleCS,
         "",
         "plain",
         "out",
         {},
         [](FaultyFileSystem& fs) { fs.failCreate = true; },
         JobOutcome::Quit,
         {Max3000, E("error", msg::WriteError)},
         {},
         {"out"}},
        {"kind_byte_write_fails",
         Dialog::Form4,
         K::SimpleCS,
         "",
         "plain",
         "out",
         {},
         [](FaultyFileSystem& fs) { fs.failWriteAtCall = 1; },
         JobOutcome::Quit,
         {Max3000, E("error", msg::WriteError)},
         {},
         {"out"}},
        {"block_read_fails",
         Dialog::Form3,
         K::KeyedOM,
         "abc",
         "plain",
         "out",
         {},
         [](FaultyFileSystem& fs) { fs.failReadAtCall = 1; },
         JobOutcome::Quit,
         {Max3000, "show over Form3", "hide", E("error", msg::ReadErrorKeyed)},
         {},
         {"out"}},
        {"block_write_fails",
         Dialog::Form4,
         K::SimpleOM,
         "",
         "plain",
         "out",
         {},
         [](FaultyFileSystem& fs) { fs.failWriteAtCall = 1; },
         JobOutcome::Quit,
         {Max3000, "show over Form4", "hide", E("error", msg::WriteError)},
         {},
         {"out"}},
        {"destination_close_fails",
         Dialog::Form4,
         K::SimpleCS,
         "",
         "plain",
         "out",
         {},
         [](FaultyFileSystem& fs) { fs.failCloseDestination = true; },
         JobOutcome::Quit,
         {Max3000, "show over Form4", "hide", E("error", msg::WriteError)},
         {},
         {"out"}},
        {"scrambled",
         Dialog::Form4,
         K::SimpleCS,
         "",
         "plain",
         "out",
         {},
         none,
         JobOutcome::Succeeded,
         ScrambledOverForm4,
         {},
         {}},
    };
}

INSTANTIATE_TEST_SUITE_P(Boxes, FileJobCaseTest, ::testing::ValuesIn(JobCases()),
                         [](const auto& row) { return std::string(row.param.name); });

// Whole jobs through the OK commands, checked byte for byte against the documented rules.
struct RoundTripCase
{
    ScrambleKind kind;
    std::size_t size;
};

void PrintTo(const RoundTripCase& row, std::ostream* out)
{
    *out << static_cast<int>(row.kind) << ", size " << row.size;
}

class JobRoundTripTest : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(JobRoundTripTest, ScramblesToTheDocumentedBytesAndBack)
{
    const auto [kind, size] = GetParam();
    TempDir dir;
    FaultyFileSystem fs;
    const Bytes plain = test::PatternBytes(size, static_cast<unsigned>(size));
    WriteFile(dir.path("plain"), plain);
    ::chmod(dir.path("plain").c_str(), 0604);
    const std::string key = IsKeyedKind(kind) ? std::string(300, 'k') + "\xE9t\xE9" : "";

    FileJobRequest scramble{DialogFor(kind, JobDirection::Scramble),
                            kind,
                            JobDirection::Scramble,
                            key,
                            dir.path("plain"),
                            dir.path("scrambled")};
    ScriptedUi ui;
    ASSERT_EQ(RunOkCommand(scramble, ui, fs), JobOutcome::Succeeded);
    EXPECT_EQ(ui.gaugeMaximum, static_cast<std::int64_t>(size));
    EXPECT_EQ(ui.gaugeProgress, size == 0 ? -1 : static_cast<std::int64_t>(size));

    const Bytes scrambled = *ReadFile(dir.path("scrambled"));
    EXPECT_EQ(test::ModeOf(dir.path("scrambled")), 0604);
    Bytes body = scrambled;
    if (IsCsKind(kind)) {
        ASSERT_EQ(scrambled.size(), size + 1);
        EXPECT_TRUE(CheckKindByte(kind, scrambled[0]));
        if (kind == ScrambleKind::SimpleCS) {
            EXPECT_LE(scrambled[0], 253);
        }
        body.erase(body.begin());
    }
    EXPECT_EQ(body, literal::TransformBody(kind, JobDirection::Scramble, key, plain));

    FileJobRequest unscramble{Dialog::form2,   kind, JobDirection::Unscramble, key, dir.path("scrambled"),
                              dir.path("back")};
    ScriptedUi back;
    ASSERT_EQ(RunOkCommand(unscramble, back, fs), JobOutcome::Succeeded);
    EXPECT_EQ(ReadFile(dir.path("back")), plain);
    // The gauge counts body bytes against a maximum that includes a CS kind byte.
    EXPECT_EQ(back.gaugeMaximum, static_cast<std::int64_t>(scrambled.size()));
    EXPECT_EQ(back.gaugeProgress, size == 0 ? -1 : static_cast<std::int64_t>(size));
}

std::string KindName(ScrambleKind kind)
{
    static const char* const kindNames[] = {"SimpleCS", "SimpleOM", "KeyedCS", "KeyedOM"};
    return kindNames[static_cast<int>(kind)];
}

std::vector<RoundTripCase> JobRoundTripCases()
{
    std::vector<RoundTripCase> cases;
    for (ScrambleKind kind :
         {ScrambleKind::SimpleCS, ScrambleKind::SimpleOM, ScrambleKind::KeyedCS, ScrambleKind::KeyedOM}) {
        for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{2049}, JobChunkSize + 5,
                                 2 * JobChunkSize + 3 * ScrambleBlockSize + 7}) {
            cases.push_back({kind, size});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(KindsAndSizes, JobRoundTripTest, ::testing::ValuesIn(JobRoundTripCases()),
                         [](const auto& row) {
                             return KindName(row.param.kind) + "_" + std::to_string(row.param.size);
                         });

TEST(FileJobTest, ShortAndInterruptedReadsGiveTheBytesOfFullBlocks)
{
    TempDir dir;
    FaultyFileSystem fs;
    fs.maxReadSize = 1000; // like a pipe: never a whole block in one read
    fs.interruptEveryOtherRead = true;
    const Bytes plain = test::PatternBytes(JobChunkSize + 3 * ScrambleBlockSize + 11, 3);
    WriteFile(dir.path("plain"), plain);
    const std::string key = "abcdefg";
    FileJobRequest request{Dialog::Form3, ScrambleKind::KeyedOM, JobDirection::Scramble,
                           key,           dir.path("plain"),     dir.path("out")};
    ScriptedUi ui;
    ASSERT_EQ(RunOkCommand(request, ui, fs), JobOutcome::Succeeded);
    EXPECT_EQ(ReadFile(dir.path("out")),
              literal::TransformBody(ScrambleKind::KeyedOM, JobDirection::Scramble, key, plain));
}

TEST(FileJobTest, ReadOnlySourceIsReadAndLeftAsItWas)
{
    TempDir dir;
    FaultyFileSystem fs;
    const Bytes plain = test::PatternBytes(5000, 4);
    WriteFile(dir.path("plain"), plain);
    ::chmod(dir.path("plain").c_str(), 0444);
    FileJobRequest request{Dialog::Form4,     ScrambleKind::SimpleOM, JobDirection::Scramble, "",
                           dir.path("plain"), dir.path("out")};
    ScriptedUi ui;
    ASSERT_EQ(RunOkCommand(request, ui, fs), JobOutcome::Succeeded);
    EXPECT_EQ(test::ModeOf(dir.path("plain")), 0444);
    EXPECT_EQ(ReadFile(dir.path("plain")), plain);
    EXPECT_EQ(test::ModeOf(dir.path("out")), 0444); // the destination takes the source's attributes
}

TEST(FileJobTest, CancelledJobRemovesTheIncompleteDestination)
{
    TempDir dir;
    FaultyFileSystem fs;
    WriteFile(dir.path("plain"), test::PatternBytes(3 * JobChunkSize, 5));
    FileJobRequest request{Dialog::Form4,     ScrambleKind::SimpleCS, JobDirection::Scramble, "",
                           dir.path("plain"), dir.path("out")};
    ScriptedUi ui;
    ui.cancelAfterProgressCalls = 1;
    EXPECT_EQ(RunOkCommand(request, ui, fs), JobOutcome::Cancelled);
    EXPECT_FALSE(ReadFile(dir.path("out")));
    EXPECT_EQ(ui.events.back(), "hide");
}

// A source far larger than 2 GiB, served without touching the disk: counts and the gauge must
// not wrap.
class HugeSource : public posix::FileSystem
{
public:
    static constexpr std::int64_t Size = (std::int64_t{1} << 31) + 3 * ScrambleBlockSize + 1;
    static constexpr int SourceFd = 1000;
    static constexpr int DestinationFd = 1001;
    std::int64_t written = 0;

    posix::FileInfo inspect(const std::string& path) override { return fakeInfo(path == "/huge" ? SourceFd : -1); }
    posix::FileInfo inspect(int fd) override { return fakeInfo(fd); }
    int openForReading(const std::string&) override { return SourceFd; }
    int createExclusive(const std::string&) override { return DestinationFd; }
    long readSome(int, void* buffer, std::size_t size) override
    {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(size), Size - m_read));
        std::memset(buffer, 0x5A, n);
        m_read += static_cast<std::int64_t>(n);
        return static_cast<long>(n);
    }
    long writeSome(int, const void*, std::size_t size) override
    {
        written += static_cast<std::int64_t>(size);
        return static_cast<long>(size);
    }
    bool close(int) override { return true; }
    bool setAttributes(int, mode_t) override { return true; }

private:
    posix::FileInfo fakeInfo(int fd) const
    {
        posix::FileInfo info;
        if (fd == SourceFd || fd == DestinationFd) {
            info.kind = posix::PathKind::RegularFile;
            info.inode = static_cast<ino_t>(fd);
            info.size = fd == SourceFd ? Size : written;
            info.attributes = 0644;
        }
        return info;
    }
    std::int64_t m_read = 0;
};

TEST(FileJobTest, SourcesBeyondTwoGibibytesCountWithoutWrapping)
{
    HugeSource fs;
    ScriptedUi ui;
    FileJobRequest request{Dialog::Form4, ScrambleKind::SimpleOM, JobDirection::Scramble, "", "/huge", "/out"};
    ASSERT_EQ(RunOkCommand(request, ui, fs), JobOutcome::Succeeded);
    EXPECT_EQ(ui.gaugeMaximum, HugeSource::Size);
    EXPECT_EQ(ui.gaugeProgress, HugeSource::Size);
    EXPECT_EQ(fs.written, HugeSource::Size);
    EXPECT_EQ(std::count(ui.events.begin(), ui.events.end(), "progress went back"), 0);
}

} // namespace
} // namespace vortan
