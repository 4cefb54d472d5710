// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "filejob/FileJob.h"

#include "LiteralTransforms.h"
#include "RowName.h"
#include "TestFiles.h"
#include "filejob/Messages.h"
#include "scramble/KindByte.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <thread>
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

// The gauge texts Max3000 and Max3001 below spell this size out, the second with one kind byte
// added, so the three must change together.
constexpr std::size_t PlainSize = 3000;
const std::string CsKey = "cl\xE9"; // "clé"

// Builds the text under which ScriptedUi records a box: its kind, a colon, then the message. The
// rows compare these strings exactly.
std::string E(const char* kind, const char* text)
{
    return std::string(kind) + ": " + text;
}

// A directory of files in every state the job must cope with.
class JobFixture
{
public:
    // Works in a fixed order: create the files, link to them, set their times back, then record
    // their state. A file added after the last loop would have no recorded state, and the job test
    // would not notice a change to it.
    JobFixture()
    {
        const Bytes plain = test::PatternBytes(PlainSize, 1);
        // The mode is set explicitly afterwards so that it does not depend on the umask. The job
        // test later compares it with the mode of the new file.
        WriteFile(path("plain"), plain);
        ::chmod(path("plain").c_str(), 0640);
        // The scrambled sources come from the literal transforms and not from a job, so the
        // unscrambling rows do not rely on the code under test to prepare their input.
        Bytes simple = literal::TransformBody(ScrambleKind::SimpleCS, JobDirection::Scramble, "", plain);
        // A CS file is one kind byte followed by the body, which makes this file 3001 bytes long.
        // The rows use it as a SimpleCS source that is accepted as such and refused as KeyedCS.
        simple.insert(simple.begin(), 200);
        WriteFile(path("simple-cs"), simple);
        Bytes keyed = literal::TransformBody(ScrambleKind::KeyedCS, JobDirection::Scramble, CsKey, plain);
        keyed.insert(keyed.begin(), 5);
        WriteFile(path("keyed-cs"), keyed);
        WriteFile(path("empty"), {});
        WriteFile(path("existing"), {'o', 'l', 'd'});
        WriteFile(path("readonly"), {'k', 'e', 'e', 'p'});
        ::chmod(path("readonly").c_str(), 0444);
        WriteFile(path("keyfile"), {'c', 'l', 'e', 'f'});
        ::mkdir(path("dir").c_str(), 0755);
        ::mkfifo(path("fifo").c_str(), 0644);
        // A hard link needs its target to exist, so the regular files are made first. Symbolic
        // links do not, and "dangling" relies on that: no file called "nowhere" is ever created
        // here.
        if (::symlink(path("plain").c_str(), path("link-to-plain").c_str()) != 0 ||
            ::symlink(path("readonly").c_str(), path("link-to-readonly").c_str()) != 0 ||
            ::symlink(path("keyfile").c_str(), path("link-to-keyfile").c_str()) != 0 ||
            ::symlink(path("nowhere").c_str(), path("dangling").c_str()) != 0 ||
            ::link(path("plain").c_str(), path("hard-plain").c_str()) != 0 ||
            ::link(path("keyfile").c_str(), path("hard-keyfile").c_str()) != 0) {
            throw std::runtime_error("cannot make links");
        }
        // Old enough that a file rewritten in place would show a new time.
        const timespec past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        // AT_SYMLINK_NOFOLLOW dates the link itself instead of its target. Hard links share one
        // inode, so "plain" is dated again when "hard-plain" comes up, but with the same time, and
        // a snapshot taken earlier in the loop stays valid.
        for (const std::string& name : test::NamesIn(m_dir.path("."))) {
            ::utimensat(AT_FDCWD, path(name).c_str(), past, AT_SYMLINK_NOFOLLOW);
            m_before[name] = Snapshot(name);
        }
    }

    // An empty name stays an empty path. Rows use it for a source, destination or key file that
    // was not given; joined to the folder it would name the folder itself.
    std::string path(const std::string& name) const { return name.empty() ? "" : m_dir.path(name); }

    // What a name stands for: the entry itself (kind, mode, time, link text) and the bytes behind it.
    struct FileState
    {
        // No value means that nothing could be read under the name, which differs from an empty
        // file, whose value is an empty Bytes. The job test relies on this to check that a file is
        // absent.
        std::optional<Bytes> bytes;
        mode_t mode = 0;
        std::int64_t modified = 0;
        std::string linkText;
        // Compares the entry and the content together, so a file rewritten with identical bytes
        // still differs through its time, and a link turned into a regular file differs through
        // its mode and link text.
        bool operator==(const FileState& other) const
        {
            return bytes == other.bytes && mode == other.mode && modified == other.modified &&
                   linkText == other.linkText;
        }
    };

    // Looks at a name in two ways: the bytes are those reached through a link, while mode, time
    // and link text belong to the link itself. Replacing "readonly" therefore changes the snapshot
    // of "link-to-readonly" as well, and the row that does so lists both names.
    FileState Snapshot(const std::string& name) const
    {
        FileState state{ReadFile(path(name)), 0, 0, {}};
        struct stat st
        {
        };
        // With lstat a symbolic link is described as a link. When the name does not exist, mode
        // and time keep their zeros, so a deleted file cannot equal its earlier snapshot.
        if (::lstat(path(name).c_str(), &st) == 0) {
            state.mode = st.st_mode;
            // Nanoseconds in one number, widened before the multiplication. The fixture's time of
            // 1,000,000,000 s becomes 10^18, which fits in 64 bits.
            state.modified = std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
        }
        char target[PATH_MAX];
        // readlink adds no final null character, so the returned length is what bounds the text.
        // It gives -1 for anything but a symbolic link, and linkText then stays empty.
        const ssize_t length = ::readlink(path(name).c_str(), target, sizeof target);
        if (length > 0) {
            state.linkText.assign(target, static_cast<std::size_t>(length));
        }
        return state;
    }

    const std::map<std::string, FileState>& before() const { return m_before; }

private:
    TempDir m_dir;
    std::map<std::string, FileState> m_before;
};

// One row of the job table: the request, the answers, the faults, and what must come out. Built
// with the named setters below, so that a row reads as what it is about.
struct JobCase
{
    std::string name;
    JobOperation operation = JobOperation::SimpleScramble;
    ScrambleKind kind = ScrambleKind::SimpleCS;
    // An empty string is a key that was given and is empty; no value means that the job has to ask
    // the front end for it. The default is the first, so a row asks late only through
    // askingKeyLate().
    std::optional<std::string> key = std::string();
    std::optional<std::string> lateKey; // what the front end gives when asked late
    std::string keyFile;
    std::string source = "plain";
    std::string destination = "out";
    // Answers to the yes/no and confirmation boxes, in the order in which they are asked. Each one
    // must be used, or the test fails.
    std::vector<bool> answers;
    // Receives the fixture too, since some faults need the real path of a file in the row's
    // temporary folder.
    std::function<void(FaultyFileSystem&, const JobFixture&)> faults;
    JobOutcome outcome = JobOutcome::Succeeded;
    // The complete list of what the user interface was told, in order. An extra or missing entry
    // fails the row, not just a different one.
    std::vector<std::string> events;
    std::string cause;                // part of the last error's cause
    // A permission to change, not a demand: the test skips these names and does not check that
    // they differ.
    std::vector<std::string> changed; // files that may change; every other one must stay as it was
    std::vector<std::string> absent;  // files that must not exist afterwards

    // Assigns the key even when the caller gives none, so it has to come before askingKeyLate() in
    // a row. The other way round, the key would become an empty string again and the job would not
    // ask for one.
    JobCase& in(JobOperation o, ScrambleKind k, std::string keyBytes = {})
    {
        operation = o;
        kind = k;
        key = std::move(keyBytes);
        return *this;
    }
    // Clears the key so that the job has to ask, and sets what it is then told. Passing no value
    // plays a user who gives no key, which ends the job as KeyRefused.
    JobCase& askingKeyLate(std::optional<std::string> given)
    {
        key.reset();
        lateKey = std::move(given);
        return *this;
    }
    JobCase& withKeyFile(std::string file)
    {
        keyFile = std::move(file);
        return *this;
    }
    JobCase& from(std::string file)
    {
        source = std::move(file);
        return *this;
    }
    JobCase& to(std::string file)
    {
        destination = std::move(file);
        return *this;
    }
    JobCase& answering(std::vector<bool> yes)
    {
        answers = std::move(yes);
        return *this;
    }
    // Holds a single function, so a second call would replace the first. A row with two faults
    // sets both inside one lambda.
    JobCase& when(std::function<void(FaultyFileSystem&, const JobFixture&)> fault)
    {
        faults = std::move(fault);
        return *this;
    }
    JobCase& ends(JobOutcome how, std::vector<std::string> shown)
    {
        outcome = how;
        events = std::move(shown);
        return *this;
    }
    JobCase& because(std::string part)
    {
        cause = std::move(part);
        return *this;
    }
    JobCase& changes(std::vector<std::string> names)
    {
        changed = std::move(names);
        return *this;
    }
    JobCase& removes(std::vector<std::string> names)
    {
        absent = std::move(names);
        return *this;
    }
};

// Returns a temporary on which the setters are chained. They hand back references to it, which is
// valid because the row is copied into the table before the full expression ends. Keeping such a
// reference beyond that would leave it dangling.
JobCase Row(std::string name)
{
    JobCase row;
    row.name = std::move(name);
    return row;
}

void PrintTo(const JobCase& row, std::ostream* out)
{
    *out << row.name;
}

class FileJobCaseTest : public ::testing::TestWithParam<JobCase>
{
};

// Runs one row in a folder of its own, then checks the outcome, the boxes, the untouched files,
// the absent files and the leftovers. Most checks are EXPECT, so one failure still shows the rest
// of the picture. The bytes of a successful result are not compared here but in the round trip
// tests below.
TEST_P(FileJobCaseTest, ShowsTheRightBoxesAndLeavesTheRightFiles)
{
    const JobCase& c = GetParam();
    JobFixture files;
    FaultyFileSystem fs;
    // Rows without faults leave the function empty, and calling an empty std::function throws.
    if (c.faults) {
        c.faults(fs, files);
    }
    ScriptedUi ui;
    ui.answers.assign(c.answers.begin(), c.answers.end());
    ui.keyToGive = c.lateKey;

    FileJobRequest request;
    request.operation = c.operation;
    request.kind = c.kind;
    request.key = c.key;
    request.keyFilePath = files.path(c.keyFile);
    request.sourcePath = files.path(c.source);
    request.destinationPath = files.path(c.destination);

    EXPECT_EQ(RunOkCommand(request, ui, fs), c.outcome);
    EXPECT_EQ(ui.events, c.events);
    // The list of events shows questions that were asked needlessly; this shows answers nobody
    // asked for.
    EXPECT_TRUE(ui.answers.empty()) << "questions the job should have asked were not asked";
    // The cause is tied to the last error shown. The assertion comes first because back() on an
    // empty list is undefined.
    if (!c.cause.empty()) {
        ASSERT_FALSE(ui.causes.empty());
        EXPECT_NE(ui.causes.back().find(c.cause), std::string::npos) << ui.causes.back();
    }

    // Covers the files that existed before the job. A new name such as "out" has no earlier state
    // to compare with, so it is checked only if the row lists it in removes().
    for (const auto& [name, state] : files.before()) {
        if (std::find(c.changed.begin(), c.changed.end(), name) == c.changed.end() &&
            std::find(c.absent.begin(), c.absent.end(), name) == c.absent.end()) {
            EXPECT_EQ(files.Snapshot(name), state) << name << " was changed";
        }
    }
    for (const std::string& name : c.absent) {
        EXPECT_FALSE(ReadFile(files.path(name))) << name << " should not exist";
    }
    // A temporary file made in the folder has a name starting with a dot. Looking for any such
    // name catches one left behind after success as well as after failure, without knowing its
    // exact name.
    for (const std::string& name : test::NamesIn(files.path("."))) {
        EXPECT_NE(name.front(), '.') << "a temporary file stayed behind: " << name;
    }
    if (c.outcome == JobOutcome::Succeeded) {
        // The new file is a regular file with the source's permission bits, wherever it landed.
        struct stat st
        {
        };
        // lstat does not follow links, so this fails if the job wrote through a symbolic link
        // instead of putting a regular file in its place.
        ASSERT_EQ(::lstat(files.path(c.destination).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // The left side keeps all twelve mode bits and the right side nine, so a special bit on
        // the new file makes the comparison fail.
        EXPECT_EQ(st.st_mode & 07777, test::ModeOf(files.path(c.source)) & 0777);
    }
}

const std::string Max3000 = "maximum 3000";
const std::string Max3001 = "maximum 3001";
const std::string AskedToReplace = E("yes/no", msg::ReplaceDestination);
const std::string AskedProtected = E("confirmation", msg::DestinationProtected);

// The full sequence for a SimpleScramble of "plain" that succeeds without a question. It is built
// from Max3000, and constants in one source file are initialised from top to bottom, so it has to
// stay below it.
const std::vector<std::string> SimplyScrambled = {Max3000, "show SimpleScramble", "hide", E("message", msg::Scrambled)};

// Joins two lists of events, mostly to put the questions in front of SimplyScrambled. The first
// list is taken by value and extended, so the shared constant given second is left alone.
std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& rest)
{
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

// Makes a file appear at `name` as another job finishing first would.
auto AnotherJobWrites(std::string name)
{
    // Two lambdas for two moments. The outer one runs while the test is being set up, when the
    // folder is known; the inner one runs just before the job places its file. The inner one keeps
    // copies of the paths, so it does not depend on the arguments of the outer call.
    return [name](FaultyFileSystem& fs, const JobFixture& files) {
        // The intruding file is written under another name and then renamed, so the destination
        // becomes a different inode in one step, as it would with a finished job. Writing into the
        // existing file would keep its inode and test something else. The rename also takes
        // "other" out of the folder again.
        fs.beforePlace = [path = files.path(name), other = files.path("other")] {
            WriteFile(other, {'o', 't', 'h', 'e', 'r'});
            ::rename(other.c_str(), path.c_str());
        };
    };
}

// The rows together fix the order of a job: source and path checks, questions about the
// destination, opening the source, setting the gauge's maximum, asking for a late key, showing the
// progress box, hiding it, then the result. The place where a row's events stop therefore tells
// which step failed. A late key is asked after "maximum 3000" but before "show", so nobody types a
// key for a source that is missing or of the wrong kind.
std::vector<JobCase> JobCases()
{
    using K = ScrambleKind;
    using O = JobOutcome;
    // Turns a member pointer and a value into a fault function, so that a row with one fault needs
    // no lambda of its own. The value is captured by copy and has to be assignable to that member.
    const auto set = [](auto member, auto value) {
        return [member, value](FaultyFileSystem& fs, const JobFixture&) { fs.*member = value; };
    };
    // Fault numbers count calls from 1, and the kind decides what the first call is. With SimpleCS
    // the first write is the kind byte, made before the progress box opens, so failWriteAtCall 1
    // gives no "show". With SimpleOM there is no kind byte: the same fault hits the first block,
    // and "show" and "hide" both appear before the error. Reads follow the same pattern when
    // unscrambling a CS file, where the first read fetches the kind byte.
    return {
        // The dialogs' key checks: no job at all.
        Row("key_too_short")
            .in(JobOperation::KeyedScramble, K::KeyedCS, "ab")
            .ends(O::KeyRefused, {E("attention", msg::KeyTooShort)})
            .removes({"out"}),
        Row("key_of_three_accepted")
            .in(JobOperation::KeyedScramble, K::KeyedOM, "abc")
            .ends(O::Succeeded, {Max3000, "show KeyedScramble", "hide", E("message", msg::Scrambled)}),
        Row("unscramble_keyed_cs_without_key")
            .in(JobOperation::Unscramble, K::KeyedCS, "")
            .from("keyed-cs")
            .ends(O::KeyRefused, {E("attention", msg::KeyMissingCS)})
            .removes({"out"}),
        Row("unscramble_keyed_om_without_key")
            .in(JobOperation::Unscramble, K::KeyedOM, "")
            .ends(O::KeyRefused, {E("attention", msg::KeyMissingOM)})
            .removes({"out"}),
        Row("unscramble_with_one_character")
            .in(JobOperation::Unscramble, K::KeyedOM, "x")
            .ends(O::Succeeded, {Max3000, "show Unscramble", "hide", E("message", msg::Unscrambled)}),
        Row("unscramble_keyless_needs_no_key")
            .in(JobOperation::Unscramble, K::SimpleCS)
            .from("simple-cs")
            .ends(O::Succeeded, {Max3001, "show Unscramble", "hide", E("message", msg::Unscrambled)}),

        // A key asked only once the files are settled (the command-line tool).
        Row("late_key_after_the_questions")
            .in(JobOperation::KeyedScramble, K::KeyedCS)
            .askingKeyLate("abc")
            .to("existing")
            .answering({true})
            .ends(O::Succeeded,
                  {AskedToReplace, Max3000, "key asked", "show KeyedScramble", "hide", E("message", msg::Scrambled)})
            .changes({"existing"}),
        Row("late_key_not_given")
            .in(JobOperation::KeyedScramble, K::KeyedOM)
            .askingKeyLate(std::nullopt)
            .to("existing")
            .answering({true})
            .ends(O::KeyRefused, {AskedToReplace, Max3000, "key asked"}),
        Row("late_key_too_short")
            .in(JobOperation::KeyedScramble, K::KeyedOM)
            .askingKeyLate("ab")
            .ends(O::KeyRefused, {Max3000, "key asked", E("attention", msg::KeyTooShort)})
            .removes({"out"}),
        Row("late_key_not_asked_for_a_missing_source")
            .in(JobOperation::Unscramble, K::KeyedCS)
            .askingKeyLate("abc")
            .from("nothing")
            .ends(O::Quit, {E("error", msg::SourceMissing)})
            .because("introuvable"),
        Row("late_key_not_asked_for_a_wrong_kind")
            .in(JobOperation::Unscramble, K::KeyedCS)
            .askingKeyLate("abc")
            .from("simple-cs")
            .ends(O::WrongFormat, {Max3001, E("error", msg::WrongFormat)}),

        // Path checks.
        Row("no_source_path").from("").ends(O::Quit, {E("error", msg::NoSource)}).removes({"out"}),
        Row("source_missing")
            .from("nothing")
            .ends(O::Quit, {E("error", msg::SourceMissing)})
            .because("fichier ou dossier introuvable")
            .removes({"out"}),
        Row("source_is_a_directory")
            .from("dir")
            .ends(O::Quit, {E("error", msg::SourceMissing)})
            .because("c'est un dossier")
            .removes({"out"}),
        Row("source_is_a_fifo")
            .from("fifo")
            .ends(O::Quit, {E("error", msg::SourceMissing)})
            .because("fichier spécial")
            .removes({"out"}),
        Row("no_destination_path").to("").ends(O::Quit, {E("error", msg::NoDestination)}),
        Row("destination_is_a_directory")
            .to("dir")
            .ends(O::Quit, {Max3000, E("error", msg::WriteError)})
            .because("c'est un dossier"),
        Row("destination_ends_with_separator")
            .to("out/")
            .ends(O::Quit, {Max3000, E("error", msg::WriteError)})
            .because("désigne un dossier")
            .removes({"out"}),
        Row("file_named_with_a_final_separator")
            .to("existing/")
            .ends(O::Quit, {Max3000, E("error", msg::WriteError)})
            .because("désigne un dossier"),
        Row("destination_in_a_missing_folder")
            .to("nowhere/out")
            .ends(O::Quit, {Max3000, E("error", msg::WriteError)})
            .because("introuvable"),
        Row("destination_is_a_fifo").to("fifo").ends(O::Quit, {E("error", msg::WriteError)}).because("fichier spécial"),
        Row("destination_is_the_source").to("plain").ends(O::Quit, {E("error", msg::SameFile)}),
        Row("destination_links_to_the_source").to("link-to-plain").ends(O::Quit, {E("error", msg::SameFile)}),
        Row("destination_is_a_hard_link_of_the_source")
            .in(JobOperation::Unscramble, K::SimpleOM)
            .to("hard-plain")
            .ends(O::Quit, {E("error", msg::SameFile)}),
        Row("destination_is_the_key_file")
            .in(JobOperation::KeyedScramble, K::KeyedCS)
            .askingKeyLate("abc")
            .withKeyFile("keyfile")
            .to("keyfile")
            .ends(O::Quit, {E("error", msg::DestinationIsKeyFile)}),
        Row("destination_links_to_the_key_file")
            .in(JobOperation::KeyedScramble, K::KeyedCS)
            .askingKeyLate("abc")
            .withKeyFile("keyfile")
            .to("link-to-keyfile")
            .ends(O::Quit, {E("error", msg::DestinationIsKeyFile)}),
        Row("destination_is_a_hard_link_of_the_key_file")
            .in(JobOperation::KeyedScramble, K::KeyedCS)
            .askingKeyLate("abc")
            .withKeyFile("link-to-keyfile")
            .to("hard-keyfile")
            .ends(O::Quit, {E("error", msg::DestinationIsKeyFile)}),

        // Replacing an existing destination: the old file stays exactly as it was until the new
        // one is complete.
        Row("replace_answered_no").to("existing").answering({false}).ends(O::Quit, {AskedToReplace}),
        Row("replace_answered_yes")
            .to("existing")
            .answering({true})
            .ends(O::Succeeded, Then({AskedToReplace}, SimplyScrambled))
            .changes({"existing"}),
        Row("replace_without_unnamed_files")
            .to("existing")
            .answering({true})
            .when(set(&FaultyFileSystem::noUnnamedFiles, true))
            .ends(O::Succeeded, Then({AskedToReplace}, SimplyScrambled))
            .changes({"existing"}),
        Row("new_file_without_unnamed_files")
            .when(set(&FaultyFileSystem::noUnnamedFiles, true))
            .ends(O::Succeeded, SimplyScrambled),
        Row("write_protected_kept")
            .in(JobOperation::SimpleScramble, K::SimpleOM)
            .to("readonly")
            .answering({true, false})
            .ends(O::Quit, {AskedToReplace, AskedProtected}),
        Row("write_protected_replaced")
            .in(JobOperation::SimpleScramble, K::SimpleOM)
            .to("readonly")
            .answering({true, true})
            .ends(O::Succeeded, Then({AskedToReplace, AskedProtected}, SimplyScrambled))
            .changes({"readonly", "link-to-readonly"}),
        Row("write_protected_kept_when_the_job_fails")
            .in(JobOperation::SimpleScramble, K::SimpleOM)
            .to("readonly")
            .answering({true, true})
            .when(set(&FaultyFileSystem::failWriteAtCall, 1))
            .ends(O::Quit,
                  {AskedToReplace, AskedProtected, Max3000, "show SimpleScramble", "hide", E("error", msg::WriteError)})
            .because("disque plein"),
        Row("destination_cannot_be_replaced")
            .in(JobOperation::SimpleScramble, K::SimpleOM)
            .to("existing")
            .answering({true})
            .when(set(&FaultyFileSystem::replaceBlockedBy, EPERM))
            .ends(O::Quit, {AskedToReplace, E("error", msg::DestinationNotDeleted)})
            .because("opération non permise"),
        Row("protected_on_a_read_only_mount_is_not_asked_about")
            .in(JobOperation::SimpleScramble, K::SimpleOM)
            .to("readonly")
            .answering({true})
            .when(set(&FaultyFileSystem::replaceBlockedBy, EROFS))
            .ends(O::Quit, {AskedToReplace, E("error", msg::DestinationNotDeleted)})
            .because("lecture seule"),
        Row("link_replaced_and_its_target_kept")
            .to("link-to-readonly")
            .answering({true})
            .ends(O::Succeeded, Then({AskedToReplace}, SimplyScrambled))
            .changes({"link-to-readonly"}),
        Row("dangling_link_replaced")
            .to("dangling")
            .answering({true})
            .ends(O::Succeeded, Then({AskedToReplace}, SimplyScrambled))
            .changes({"dangling"}),

        // The kind byte of a CS source.
        Row("simple_cs_file_unscrambled_as_keyed")
            .in(JobOperation::Unscramble, K::KeyedCS, CsKey)
            .from("simple-cs")
            .ends(O::WrongFormat, {Max3001, E("error", msg::WrongFormat)})
            .removes({"out"}),
        Row("keyed_cs_file_unscrambled_as_simple")
            .in(JobOperation::Unscramble, K::SimpleCS)
            .from("keyed-cs")
            .ends(O::WrongFormat, {Max3001, E("error", msg::WrongFormat)})
            .removes({"out"}),
        Row("empty_source_unscrambled_as_cs")
            .in(JobOperation::Unscramble, K::SimpleCS)
            .from("empty")
            .ends(O::WrongFormat, {"maximum 0", E("error", msg::WrongFormat)})
            .removes({"out"}),
        Row("wrong_format_keeps_the_file_agreed_to_replace")
            .in(JobOperation::Unscramble, K::SimpleCS)
            .from("keyed-cs")
            .to("existing")
            .answering({true})
            .ends(O::WrongFormat, {AskedToReplace, Max3001, E("error", msg::WrongFormat)}),

        // Failing file operations: nothing new stays behind, nothing old is lost.
        Row("source_cannot_be_opened_keyed")
            .in(JobOperation::KeyedScramble, K::KeyedCS, "abc")
            .when(set(&FaultyFileSystem::failOpenForReading, true))
            .ends(O::Quit, {E("error", msg::ReadErrorKeyed)})
            .because("permission refusée")
            .removes({"out"}),
        Row("source_cannot_be_opened_over_an_existing_file")
            .to("existing")
            .answering({true})
            .when(set(&FaultyFileSystem::failOpenForReading, true))
            .ends(O::Quit, {AskedToReplace, E("error", msg::ReadError)}),
        Row("kind_byte_read_fails")
            .in(JobOperation::Unscramble, K::SimpleCS)
            .from("simple-cs")
            .when(set(&FaultyFileSystem::failReadAtCall, 1))
            .ends(O::Quit, {Max3001, E("error", msg::ReadError)})
            .because("entrée-sortie")
            .removes({"out"}),
        Row("destination_cannot_be_created")
            .when(set(&FaultyFileSystem::failCreate, true))
            .ends(O::Quit, {Max3000, E("error", msg::WriteError)})
            .because("lecture seule")
            .removes({"out"}),
        Row("no_memory_for_the_buffers")
            .to("existing")
            .answering({true})
            .when(set(&FaultyFileSystem::failAllocate, true))
            .ends(O::Quit, {AskedToReplace, Max3000, E("error", msg::OutOfMemory)}),
        Row("no_memory_inside_the_loop")
            .in(JobOperation::SimpleScramble, K::SimpleOM)
            .to("existing")
            .answering({true})
            .when(set(&FaultyFileSystem::throwAtReadCall, 1))
            .ends(O::Quit, {AskedToReplace, Max3000, "show SimpleScramble", "hide", E("error", msg::OutOfMemory)}),
        Row("kind_byte_write_fails")
            .when(set(&FaultyFileSystem::failWriteAtCall, 1))
            .ends(O::Quit, {Max3000, E("error", msg::WriteError)})
            .removes({"out"}),
        Row("block_read_fails")
            .in(JobOperation::KeyedScramble, K::KeyedOM, "abc")
            .when(set(&FaultyFileSystem::failReadAtCall, 1))
            .ends(O::Quit, {Max3000, "show KeyedScramble", "hide", E("error", msg::ReadErrorKeyed)})
            .removes({"out"}),
        Row("block_read_fails_over_an_existing_file")
            .in(JobOperation::KeyedScramble, K::KeyedOM, "abc")
            .to("existing")
            .answering({true})
            .when(set(&FaultyFileSystem::failReadAtCall, 1))
            .ends(O::Quit, {AskedToReplace, Max3000, "show KeyedScramble", "hide", E("error", msg::ReadErrorKeyed)}),
        Row("block_write_fails")
            .in(JobOperation::SimpleScramble, K::SimpleOM)
            .when(set(&FaultyFileSystem::failWriteAtCall, 1))
            .ends(O::Quit, {Max3000, "show SimpleScramble", "hide", E("error", msg::WriteError)})
            .because("disque plein")
            .removes({"out"}),
        Row("destination_close_fails")
            .when(set(&FaultyFileSystem::failCloseDestination, true))
            .ends(O::Quit, {Max3000, "show SimpleScramble", "hide", E("error", msg::WriteError)})
            .because("entrée-sortie")
            .removes({"out"}),
        Row("destination_close_fails_over_an_existing_file")
            .to("existing")
            .answering({true})
            .when(set(&FaultyFileSystem::failCloseDestination, true))
            .ends(O::Quit, {AskedToReplace, Max3000, "show SimpleScramble", "hide", E("error", msg::WriteError)}),
        Row("destination_close_fails_without_unnamed_files")
            .when([](FaultyFileSystem& fs, const JobFixture&) {
                // Without unnamed files the data lies in a hidden file with a name in the folder.
                // A failing close then has something to remove, which the check for leftovers
                // looks at.
                fs.failCloseDestination = true;
                fs.noUnnamedFiles = true;
            })
            .ends(O::Quit, {Max3000, "show SimpleScramble", "hide", E("error", msg::WriteError)})
            .removes({"out"}),

        // Two jobs on one destination: a job never reports a file that another one put in its place.
        Row("another_job_created_the_destination_meanwhile")
            .when(AnotherJobWrites("out"))
            .ends(O::Quit, {Max3000, "show SimpleScramble", "hide", E("error", msg::WriteError)})
            .because("un autre fichier")
            .changes({"out"}),
        Row("another_job_replaced_the_destination_meanwhile")
            .to("existing")
            .answering({true})
            .when(AnotherJobWrites("existing"))
            .ends(O::Quit, {AskedToReplace, Max3000, "show SimpleScramble", "hide", E("error", msg::WriteError)})
            .because("un autre fichier")
            .changes({"existing"}),

        Row("the_replaced_file_was_deleted_meanwhile")
            .to("existing")
            .answering({true})
            .when([](FaultyFileSystem& fs, const JobFixture& files) {
                // Runs after the user has agreed to the replacement and before the new file takes
                // its name. The job then ends with an error and creates nothing, because the file
                // it was allowed to replace is no longer there.
                fs.beforePlace = [path = files.path("existing")] { ::unlink(path.c_str()); };
            })
            .ends(O::Quit, {AskedToReplace, Max3000, "show SimpleScramble", "hide", E("error", msg::WriteError)})
            .because("introuvable")
            .removes({"existing"}),

        // Success only once the new file is on disk; a failure on the way keeps the old file.
        Row("new_file_cannot_be_synced")
            .when(set(&FaultyFileSystem::failSyncDataWith, EIO))
            .ends(O::Quit, {Max3000, "show SimpleScramble", "hide", E("error", msg::WriteError)})
            .because("entrée-sortie")
            .removes({"out"}),
        Row("new_file_cannot_be_synced_over_an_existing_file")
            .to("existing")
            .answering({true})
            .when(set(&FaultyFileSystem::failSyncDataWith, EIO))
            .ends(O::Quit, {AskedToReplace, Max3000, "show SimpleScramble", "hide", E("error", msg::WriteError)})
            .because("entrée-sortie"),
        Row("new_file_cannot_be_synced_without_unnamed_files")
            .when([](FaultyFileSystem& fs, const JobFixture&) {
                // A full disk may show itself as late as the sync, after each write has succeeded.
                // The cause has to be reported just as it is for a failing write.
                fs.failSyncDataWith = ENOSPC;
                fs.noUnnamedFiles = true;
            })
            .ends(O::Quit, {Max3000, "show SimpleScramble", "hide", E("error", msg::WriteError)})
            .because("disque plein")
            .removes({"out"}),
        Row("folder_cannot_be_synced")
            .when(set(&FaultyFileSystem::failSyncDirectoryWith, EIO))
            .ends(O::Quit, {Max3000, "show SimpleScramble", "hide", E("error", msg::WriteError)})
            .because("entrée-sortie")
            .removes({"out"}),
        Row("permissions_fail_to_be_set")
            .to("existing")
            .answering({true})
            .when(set(&FaultyFileSystem::failSetAttributesWith, EIO))
            .ends(O::Quit, {AskedToReplace, Max3000, "show SimpleScramble", "hide", E("error", msg::WriteError)})
            .because("entrée-sortie"),

        Row("scrambled").ends(O::Succeeded, SimplyScrambled),
    };
}

// Each row becomes a test of its own with its own folder, so a failing row does not stop the
// others and can be run alone with a filter.
INSTANTIATE_TEST_SUITE_P(Boxes, FileJobCaseTest, ::testing::ValuesIn(JobCases()), test::RowName());

// Whole jobs through the OK commands, checked byte for byte against the documented rules.
struct RoundTripCase
{
    ScrambleKind kind;
    // Length of the plain source in bytes; a CS result is one byte longer.
    std::size_t size;
};

void PrintTo(const RoundTripCase& row, std::ostream* out)
{
    *out << static_cast<int>(row.kind) << ", size " << row.size;
}

class JobRoundTripTest : public ::testing::TestWithParam<RoundTripCase>
{
};

// Scrambles a file, compares the body with the literal transform, unscrambles the result and
// compares it with the start. Both halves are needed: a round trip alone would also succeed with a
// wrong transform that undoes itself.
TEST_P(JobRoundTripTest, ScramblesToTheDocumentedBytesAndBack)
{
    const auto [kind, size] = GetParam();
    TempDir dir;
    FaultyFileSystem fs;
    const Bytes plain = test::PatternBytes(size, static_cast<unsigned>(size));
    WriteFile(dir.path("plain"), plain);
    ::chmod(dir.path("plain").c_str(), 0604);
    // The key has 303 bytes, with accented letters at its end, so a key cut short or altered on
    // the way gives other bytes than the literal transform. The escape \xE9 ends before "t"
    // because that is not a hex digit.
    const std::string key = IsKeyedKind(kind) ? std::string(300, 'k') + "\xE9t\xE9" : "";

    FileJobRequest scramble{OperationFor(kind, JobDirection::Scramble), kind, key, dir.path("plain"),
                            dir.path("scrambled")};
    ScriptedUi ui;
    ASSERT_EQ(RunOkCommand(scramble, ui, fs), JobOutcome::Succeeded);
    EXPECT_EQ(ui.gaugeMaximum, static_cast<std::int64_t>(size));
    // An empty source gives no progress report at all, and the recorded value then stays at -1
    // instead of becoming 0.
    EXPECT_EQ(ui.gaugeProgress, size == 0 ? -1 : static_cast<std::int64_t>(size));

    const Bytes scrambled = *ReadFile(dir.path("scrambled"));
    EXPECT_EQ(test::ModeOf(dir.path("scrambled")), 0604);
    Bytes body = scrambled;
    // The kind byte is checked by its rule and not against one fixed value, then taken off,
    // because the literal transform produces the body alone. An empty CS source still gives a file
    // of one byte.
    if (IsCsKind(kind)) {
        ASSERT_EQ(scrambled.size(), size + 1);
        EXPECT_TRUE(CheckKindByte(kind, scrambled[0]));
        if (kind == ScrambleKind::SimpleCS) {
            EXPECT_LE(scrambled[0], 253);
        }
        body.erase(body.begin());
    }
    EXPECT_EQ(body, literal::TransformBody(kind, JobDirection::Scramble, key, plain));

    FileJobRequest unscramble{JobOperation::Unscramble, kind, key, dir.path("scrambled"), dir.path("back")};
    ScriptedUi back;
    ASSERT_EQ(RunOkCommand(unscramble, back, fs), JobOutcome::Succeeded);
    // Compares optionals, so a missing file fails the test as well as wrong bytes do.
    EXPECT_EQ(ReadFile(dir.path("back")), plain);
    // The gauge counts body bytes against a maximum that includes a CS kind byte.
    EXPECT_EQ(back.gaugeMaximum, static_cast<std::int64_t>(scrambled.size()));
    // For a CS source of 2049 plain bytes the maximum is 2050 and the progress ends at 2049. For
    // an empty one the maximum is 1 and no progress is reported.
    EXPECT_EQ(back.gaugeProgress, size == 0 ? -1 : static_cast<std::int64_t>(size));
}

// The enumerator's value is the index, so the names have to follow the order of ScrambleKind, and
// a new kind needs an entry here before it is used in a table.
std::string KindName(ScrambleKind kind)
{
    static const char* const kindNames[] = {"SimpleCS", "SimpleOM", "KeyedCS", "KeyedOM"};
    return kindNames[static_cast<int>(kind)];
}

std::vector<RoundTripCase> JobRoundTripCases()
{
    // Four kinds times six sizes make 24 cases. The sizes cover an empty file, a single byte, one
    // chunk with a short rest, two chunks with whole blocks and a rest, and exactly three chunks,
    // where the copy has to end without a partial piece. The literals are written as std::size_t
    // because a braced list in a loop needs one common type.
    std::vector<RoundTripCase> cases;
    for (ScrambleKind kind :
         {ScrambleKind::SimpleCS, ScrambleKind::SimpleOM, ScrambleKind::KeyedCS, ScrambleKind::KeyedOM}) {
        for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{2049}, JobChunkSize + 5,
                                 2 * JobChunkSize + 3 * ScrambleBlockSize + 7, 3 * JobChunkSize}) {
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
    // More than one chunk, then whole scramble blocks and 11 odd bytes, so the short reads have to
    // be joined correctly at chunk and block borders and at the end of the file.
    const Bytes plain = test::PatternBytes(JobChunkSize + 3 * ScrambleBlockSize + 11, 3);
    WriteFile(dir.path("plain"), plain);
    const std::string key = "abcdefg";
    FileJobRequest request{JobOperation::KeyedScramble, ScrambleKind::KeyedOM, key, dir.path("plain"), dir.path("out")};
    ScriptedUi ui;
    ASSERT_EQ(RunOkCommand(request, ui, fs), JobOutcome::Succeeded);
    // The expected bytes come from transforming the source in one go. Starting a new scramble
    // block at a short read would shift the key or the pattern and show up here.
    EXPECT_EQ(ReadFile(dir.path("out")),
              literal::TransformBody(ScrambleKind::KeyedOM, JobDirection::Scramble, key, plain));
}

// A pipe gives pieces of any length; the job must still transform whole scramble blocks.
class JobPiecesTest : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(JobPiecesTest, PiecesOfRandomLengthGiveTheBytesOfFullBlocks)
{
    const auto [kind, size] = GetParam();
    TempDir dir;
    FaultyFileSystem fs;
    // The seed is derived from the row, so a failure can be repeated with the same piece lengths,
    // while the rows do not share one seed.
    fs.randomReadSeed = static_cast<unsigned>(size) + static_cast<unsigned>(kind) + 1;
    const Bytes plain = test::PatternBytes(size, 9);
    WriteFile(dir.path("plain"), plain);
    const std::string key = "une clef de test";
    FileJobRequest request{OperationFor(kind, JobDirection::Scramble), kind, key, dir.path("plain"), dir.path("out")};
    ScriptedUi ui;
    ASSERT_EQ(RunOkCommand(request, ui, fs), JobOutcome::Succeeded);
    Bytes body = *ReadFile(dir.path("out"));
    if (IsCsKind(kind)) {
        body.erase(body.begin());
    }
    // The request carries the key for the keyless kinds too, whereas the expected bytes are made
    // without one. The comparison therefore also shows that a keyless job ignores a key it is
    // given.
    EXPECT_EQ(body, literal::TransformBody(kind, JobDirection::Scramble, IsKeyedKind(kind) ? key : "", plain));
    // Counts the body without the kind byte, so the CS rows end at the plain size as well.
    EXPECT_EQ(ui.gaugeProgress, static_cast<std::int64_t>(size));
}

// Each size ends off a chunk border and spans several chunks, so the pieces have to be gathered
// again and again before the shorter last one.
INSTANTIATE_TEST_SUITE_P(KindsAndSizes, JobPiecesTest,
                         ::testing::Values(RoundTripCase{ScrambleKind::SimpleCS, 3 * JobChunkSize + 1001},
                                           RoundTripCase{ScrambleKind::SimpleOM, 2 * JobChunkSize + 17},
                                           RoundTripCase{ScrambleKind::KeyedCS, 3 * JobChunkSize + 2047},
                                           RoundTripCase{ScrambleKind::KeyedOM, 4 * JobChunkSize + 2049}),
                         [](const auto& row) { return KindName(row.param.kind); });

// A mode without write permission is harder on the destination than on the source: the new file
// has to receive all its bytes although it ends up read-only itself.
TEST(FileJobTest, ReadOnlySourceIsReadAndLeftAsItWas)
{
    TempDir dir;
    FaultyFileSystem fs;
    const Bytes plain = test::PatternBytes(5000, 4);
    WriteFile(dir.path("plain"), plain);
    ::chmod(dir.path("plain").c_str(), 0444);
    FileJobRequest request{JobOperation::SimpleScramble, ScrambleKind::SimpleOM, "", dir.path("plain"),
                           dir.path("out")};
    ScriptedUi ui;
    ASSERT_EQ(RunOkCommand(request, ui, fs), JobOutcome::Succeeded);
    EXPECT_EQ(test::ModeOf(dir.path("plain")), 0444);
    EXPECT_EQ(ReadFile(dir.path("plain")), plain);
    EXPECT_EQ(test::ModeOf(dir.path("out")), 0444); // the destination takes the source's attributes
}

// The four modes cover each special bit alone and setuid with setgid. 04755 has to give 0755, and
// 06777 has to give 0777: the ordinary permission bits pass unchanged.
TEST(FileJobTest, DestinationNeverTakesSetuidSetgidOrStickyBits)
{
    for (const mode_t mode : {mode_t{04755}, mode_t{02750}, mode_t{01644}, mode_t{06777}}) {
        TempDir dir;
        FaultyFileSystem fs;
        WriteFile(dir.path("plain"), test::PatternBytes(100, 6));
        // Set after the file is written, because writing to a file can clear its setuid and setgid
        // bits. The result is asserted, since the test would show nothing if the mode had been
        // refused.
        ASSERT_EQ(::chmod(dir.path("plain").c_str(), mode), 0);
        FileJobRequest request{JobOperation::SimpleScramble, ScrambleKind::SimpleOM, "", dir.path("plain"),
                               dir.path("out")};
        ScriptedUi ui;
        ASSERT_EQ(RunOkCommand(request, ui, fs), JobOutcome::Succeeded);
        EXPECT_EQ(test::ModeOf(dir.path("out")), mode & 0777) << std::oct << mode;
    }
}

// Scrambles "plain", a source of `chunks` whole chunks, into "out" with `kind`; `ui` asks to stop
// after its first progress report.
JobOutcome RunStoppedScramble(const TempDir& dir, FaultyFileSystem& fs, ScriptedUi& ui, std::size_t chunks,
                              ScrambleKind kind)
{
    // The source is a whole number of chunks, so with more than one of them a stop after the first
    // progress report comes while there is still work to do.
    WriteFile(dir.path("plain"), test::PatternBytes(chunks * JobChunkSize, static_cast<unsigned>(chunks) + 2));
    FileJobRequest request{JobOperation::SimpleScramble, kind, "", dir.path("plain"), dir.path("out")};
    ui.cancelAfterProgressCalls = 1;
    return RunOkCommand(request, ui, fs);
}

TEST(FileJobTest, CancelledJobRemovesTheIncompleteDestination)
{
    TempDir dir;
    FaultyFileSystem fs;
    ScriptedUi ui;
    // Three chunks are asked for and the stop comes after the first report, so part of the result
    // exists when the job gives up.
    EXPECT_EQ(RunStoppedScramble(dir, fs, ui, 3, ScrambleKind::SimpleCS), JobOutcome::Cancelled);
    EXPECT_FALSE(ReadFile(dir.path("out")));
    // The progress box is closed and nothing follows it: a cancelled job shows neither an error
    // nor a success message.
    EXPECT_EQ(ui.events.back(), "hide");
}

// Once the user asks to stop, every read and write is interrupted, as a stopping signal makes them
// in the command-line tool.
class StoppingUi : public ScriptedUi
{
public:
    // Keeps a reference to the flag inside the file system, which therefore has to be declared
    // before this object and outlive it.
    explicit StoppingUi(std::atomic<bool>& interruptAll) : m_interruptAll(interruptAll) {}
    bool cancelRequested() override
    {
        // The scripted answer is fetched first and passed on unchanged. The flag is raised before
        // the job learns of the stop, so its next read or write already meets an interruption. A
        // loop that merely repeats interrupted calls would then run without end, which is what the
        // time limit below is for.
        const bool cancel = ScriptedUi::cancelRequested();
        if (cancel) {
            m_interruptAll = true;
        }
        return cancel;
    }

private:
    std::atomic<bool>& m_interruptAll;
};

// Runs `job` and gives its outcome, or ends the whole test program when it has not ended within
// `limit`: a job that does not stop cannot be joined.
JobOutcome WithinTimeLimit(std::chrono::seconds limit, const std::function<JobOutcome()>& job)
{
    std::promise<JobOutcome> promise;
    std::future<JobOutcome> outcome = promise.get_future();
    // The thread uses the promise and the job by reference. That holds because this function
    // either joins the thread before returning or ends the process. An exception leaving the job
    // would end the program, as it does in any std::thread.
    std::thread runner([&promise, &job] { promise.set_value(job()); });
    if (outcome.wait_for(limit) != std::future_status::ready) {
        std::fprintf(stderr, "the job did not end within %lld s\n", static_cast<long long>(limit.count()));
        // Returning is no way out here: destroying a thread that can still be joined calls
        // std::terminate, and joining it would wait forever. The reason is printed first so that
        // the log explains the abort.
        std::abort();
    }
    runner.join();
    // The value is already there, since wait_for reported it ready and the thread has been joined.
    return outcome.get();
}

// A stop at the worst moments of a copy of several chunks: it must end the job at once, whatever
// the reading ahead is doing, and leave nothing behind.
struct StopMomentCase
{
    const char* name;
    int afterProgressCalls; // the stop comes once the gauge has moved this many times
    bool stalledReader;     // the reading ahead of the second chunk hangs until the stop
};

class StopMomentTest : public ::testing::TestWithParam<StopMomentCase>
{
};

// Also serves as the progress count of the "after_the_last_chunk" row, where the stop comes when
// all six chunks have been reported but the job has not yet finished. Being constexpr, it can be
// narrowed to int inside the braces of that row.
constexpr std::size_t StopTestChunks = 6;

TEST_P(StopMomentTest, EndsTheJobAtOnceAndLeavesNothing)
{
    const StopMomentCase& row = GetParam();
    TempDir dir;
    FaultyFileSystem fs;
    if (row.stalledReader) {
        // Reads from the second chunk's offset onwards hang, while the first chunk goes through.
        // The gauge can thus move once, and that one move is what triggers the stop.
        fs.stallReadsFrom = static_cast<std::int64_t>(JobChunkSize);
    }
    StoppingUi ui(fs.interruptAll);
    // The job runs in another thread, but the objects it captures by reference belong to this
    // test. WithinTimeLimit does not return while the job is running, so they live long enough.
    const JobOutcome outcome = WithinTimeLimit(std::chrono::seconds(30), [&] {
        WriteFile(dir.path("plain"), test::PatternBytes(StopTestChunks * JobChunkSize, 4));
        FileJobRequest request{JobOperation::SimpleScramble, ScrambleKind::SimpleOM, "", dir.path("plain"),
                               dir.path("out")};
        ui.cancelAfterProgressCalls = row.afterProgressCalls;
        return RunOkCommand(request, ui, fs);
    });
    EXPECT_EQ(outcome, JobOutcome::Cancelled);
    // The source is the one name left, which excludes both a partial "out" and a hidden temporary
    // file.
    EXPECT_EQ(test::NamesIn(dir.root()), std::vector<std::string>{"plain"});
    EXPECT_EQ(ui.events.back(), "hide");
}

INSTANTIATE_TEST_SUITE_P(Moments, StopMomentTest,
                         ::testing::Values(StopMomentCase{"at_the_first_chunk", 1, false},
                                           StopMomentCase{"after_the_last_chunk", StopTestChunks, false},
                                           StopMomentCase{"while_the_reader_is_stalled", 1, true}),
                         test::RowName());

// What makes "succès" true after a power cut: the new file's bytes on disk before it takes its
// name, the folder's entry after, and only then the message. A file replaced is left for good
// only by a new one that is closed without error.
struct DurableCase
{
    const char* name;
    bool replacing;
    bool unnamedFiles;
    // The expected steps in order, with those of the file system and the final message in one
    // list.
    std::vector<std::string> journal;
};

class DurableOrderTest : public ::testing::TestWithParam<DurableCase>
{
};

class JournalingUi : public ScriptedUi
{
public:
    // Writes to the same list as the file system. With two separate lists each order could be
    // right while the message still came before the last sync.
    explicit JournalingUi(std::vector<std::string>& journal) : m_journal(journal) {}
    void message(const std::string& text) override
    {
        m_journal.emplace_back("success");
        ScriptedUi::message(text);
    }

private:
    std::vector<std::string>& m_journal;
};

TEST_P(DurableOrderTest, SyncsTheDataThenNamesItThenSyncsTheFolderThenSaysSuccess)
{
    const DurableCase& row = GetParam();
    TempDir dir;
    FaultyFileSystem fs;
    // Runs the same sequence with and without unnamed files, since the two ways of making the
    // temporary file must give the same order of steps.
    fs.noUnnamedFiles = !row.unnamedFiles;
    const Bytes plain = test::PatternBytes(3 * JobChunkSize + 5, 12);
    WriteFile(dir.path("plain"), plain);
    if (row.replacing) {
        WriteFile(dir.path("out"), {'o', 'l', 'd'});
    }
    JournalingUi ui(fs.journal);
    // For a new file the single answer is "no" and should stay unused. If the job asked anyway, it
    // would be refused and the outcome below would not be Succeeded.
    ui.answers = {row.replacing};
    FileJobRequest request{JobOperation::SimpleScramble, ScrambleKind::SimpleOM, "", dir.path("plain"),
                           dir.path("out")};
    ASSERT_EQ(RunOkCommand(request, ui, fs), JobOutcome::Succeeded);
    EXPECT_EQ(fs.journal, row.journal);
    EXPECT_EQ(ReadFile(dir.path("out")),
              literal::TransformBody(ScrambleKind::SimpleOM, JobDirection::Scramble, "", plain));
    // The extra parentheses keep the comma between the braces from being taken for another macro
    // argument.
    EXPECT_EQ(test::NamesIn(dir.root()), (std::vector<std::string>{"out", "plain"}));
}

const std::vector<std::string> NewFileJournal = {"sync data", "place", "close destination", "sync folder", "success"};
// Closing and placing change places compared with a new file. A new file that fails to close can
// be removed again and nothing is lost. A replaced file could not be brought back, so the close
// has to succeed before the old one gives up its name.
const std::vector<std::string> ReplacingJournal = {"sync data", "close destination", "place", "sync folder", "success"};

INSTANTIATE_TEST_SUITE_P(Destinations, DurableOrderTest,
                         ::testing::Values(DurableCase{"new_unnamed_file", false, true, NewFileJournal},
                                           DurableCase{"new_hidden_file", false, false, NewFileJournal},
                                           DurableCase{"replacing_with_an_unnamed_file", true, true, ReplacingJournal},
                                           DurableCase{"replacing_with_a_hidden_file", true, false, ReplacingJournal}),
                         test::RowName());

// Standard output sent to a file is synced before success too; a pipe has nothing to sync.
TEST(FileJobTest, StandardOutputIsSyncedOnlyWhenItIsAFile)
{
    TempDir dir;
    // Nothing reads from the pipe until the job is over, so the whole output has to fit in its
    // buffer. 3000 bytes do on Linux; a much larger source would block the job.
    WriteFile(dir.path("plain"), test::PatternBytes(3000, 13));
    for (const bool toFile : {true, false}) {
        SCOPED_TRACE(toFile ? "file" : "pipe");
        int ends[2] = {-1, -1};
        ASSERT_EQ(::pipe(ends), 0);
        const int file = ::open(dir.path("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(file, 0);
        FaultyFileSystem fs;
        JournalingUi ui(fs.journal);
        FileJobRequest request{JobOperation::SimpleScramble, ScrambleKind::SimpleOM, "", dir.path("plain"), ""};
        // The destination path is empty and a descriptor is given instead. The test opened it and
        // closes it below.
        request.destinationStream = toFile ? file : ends[1];
        EXPECT_EQ(RunOkCommand(request, ui, fs), JobOutcome::Succeeded);
        // A stream has no name to take and no folder entry, so "place" and "sync folder" do not
        // occur. Neither does "close destination", because the job leaves the caller's descriptor
        // open.
        EXPECT_EQ(fs.journal,
                  toFile ? (std::vector<std::string>{"sync data", "success"}) : std::vector<std::string>{"success"});
        ::close(file);
        ::close(ends[0]);
        ::close(ends[1]);
    }
}

// A copy of several chunks that fails part way, whichever of its two lanes meets the failure:
// the user hears why, and the existing destination and its folder are left as they were.
struct LaterFailureCase
{
    const char* name;
    // A pointer to one of the fault counters, so that read, write and memory failures share a
    // single test.
    int FaultyFileSystem::*fault;
    // The number of the call that fails, counted from 1 and including the call for a kind byte.
    int call;
    const char* error;
};

class LaterFailureTest : public ::testing::TestWithParam<LaterFailureCase>
{
};

TEST_P(LaterFailureTest, LeavesTheDestinationAsItWas)
{
    const LaterFailureCase& row = GetParam();
    TempDir dir;
    FaultyFileSystem fs;
    // The member access row.fault binds before .*, so this sets the chosen counter in fs.
    fs.*row.fault = row.call;
    // Five chunks and 100 bytes make six pieces of body. KeyedCS adds the kind byte in front, so
    // there are seven writes, and the seventh in the table is the last one, when nearly the whole
    // result has been written.
    WriteFile(dir.path("plain"), test::PatternBytes(5 * JobChunkSize + 100, 8));
    const Bytes existing = test::PatternBytes(700, 9);
    WriteFile(dir.path("out"), existing);
    FileJobRequest request{JobOperation::KeyedScramble, ScrambleKind::KeyedCS, "une clef", dir.path("plain"),
                           dir.path("out")};
    ScriptedUi ui;
    ui.answers = {true};
    EXPECT_EQ(RunOkCommand(request, ui, fs), JobOutcome::Quit);
    // Compares the whole text of the last box. It has to name the operation that failed
    // first-hand, although reading and writing go on side by side.
    EXPECT_EQ(ui.events.back(), std::string("error: ") + row.error);
    EXPECT_EQ(ReadFile(dir.path("out")), existing);
    // The existing file's bytes are checked above; this shows that the abandoned temporary file is
    // gone from the folder too.
    EXPECT_EQ(test::NamesIn(dir.root()), (std::vector<std::string>{"out", "plain"}));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LaterFailureTest,
    ::testing::Values(LaterFailureCase{"second_read", &FaultyFileSystem::failReadAtCall, 2, msg::ReadErrorKeyed},
                      LaterFailureCase{"fifth_read", &FaultyFileSystem::failReadAtCall, 5, msg::ReadErrorKeyed},
                      LaterFailureCase{"third_write", &FaultyFileSystem::failWriteAtCall, 3, msg::WriteError},
                      LaterFailureCase{"last_write", &FaultyFileSystem::failWriteAtCall, 7, msg::WriteError},
                      LaterFailureCase{"no_memory_at_the_fourth_read", &FaultyFileSystem::throwAtReadCall, 4,
                                       msg::OutOfMemory}),
    test::RowName());

// A source far larger than 2 GiB, served without touching the disk: counts and the gauge must
// not wrap.
class HugeSource : public posix::FileSystem
{
public:
    // 2^31 is one more than a signed 32-bit number can hold, so a count kept in one would turn
    // negative. The 1 is widened before the shift for that reason. Three blocks and one byte are
    // added so that the source does not end on a block border.
    static constexpr std::int64_t Size = (std::int64_t{1} << 31) + 3 * ScrambleBlockSize + 1;
    // The numbers are labels, not open descriptors. The operations overridden here do not pass
    // them to the system.
    static constexpr int SourceFd = 1000;
    static constexpr int DestinationFd = 1001;
    std::atomic<std::int64_t> written{0}; // both lanes of the copy add to it

    // Any path but "/huge" gets a default description, so "/out" counts as not existing and the
    // job has no replacement to ask about.
    posix::FileInfo inspect(const std::string& path) override { return fakeInfo(path == "/huge" ? SourceFd : -1); }
    posix::FileInfo inspect(int fd) override { return fakeInfo(fd); }
    posix::Opened openForReading(const std::string&) override { return {SourceFd, 0}; }
    posix::TemporaryFile createTemporary(const std::string&) override
    {
        posix::TemporaryFile file;
        file.fd = DestinationFd;
        return file;
    }
    posix::Status placeTemporary(posix::TemporaryFile&, const std::string&, const posix::FileInfo&) override
    {
        return {};
    }
    // Plays a sequential read: m_read remembers the position, and once Size is reached the result
    // is 0, the sign for the end of the file.
    long readSome(int, void* buffer, std::size_t size) override
    {
        // The smaller value is chosen in 64 bits and converted afterwards. Converting the
        // remaining length first could cut it on a system with a 32-bit size_t.
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(size), Size - m_read));
        std::memset(buffer, 0x5A, n);
        m_read += static_cast<std::int64_t>(n);
        return static_cast<long>(n);
    }
    // Depends on the given position alone and leaves m_read untouched, so reads at different
    // offsets can run at the same time without sharing state.
    long readSomeAt(int, void* buffer, std::size_t size, std::int64_t at) override
    {
        const std::int64_t left = std::max<std::int64_t>(Size - at, 0); // nothing past the end, as pread
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(size), left));
        std::memset(buffer, 0x5A, n);
        return static_cast<long>(n);
    }
    long writeSome(int, const void*, std::size_t size) override
    {
        written += static_cast<std::int64_t>(size);
        return static_cast<long>(size);
    }
    long writeSomeAt(int fd, const void* buffer, std::size_t size, std::int64_t) override
    {
        // The position is ignored because no bytes are kept: the test compares just the total,
        // which does not depend on the order of the writes.
        return writeSome(fd, buffer, size);
    }
    posix::Status close(int) override { return {}; }
    posix::Status setAttributes(int, mode_t) override { return {}; }
    posix::Status syncData(int) override { return {}; }
    posix::Status syncDirectory(const std::string&) override { return {}; }

private:
    posix::FileInfo fakeInfo(int fd) const
    {
        posix::FileInfo info;
        if (fd == SourceFd || fd == DestinationFd) {
            info.kind = posix::PathKind::RegularFile;
            // The two files get different inodes, so the job does not take the destination for the
            // source.
            info.inode = static_cast<ino_t>(fd);
            // The destination reports what has been written so far, so a check of its size during
            // or after the copy sees a matching file.
            info.size = fd == SourceFd ? Size : written.load();
            info.attributes = 0644;
        }
        return info;
    }
    // A plain integer, unlike the write counter: just the sequential read changes it.
    std::int64_t m_read = 0;
};

TEST(FileJobTest, SourcesBeyondTwoGibibytesCountWithoutWrapping)
{
    HugeSource fs;
    ScriptedUi ui;
    // SimpleOM adds no kind byte, so the maximum, the final progress and the bytes written must
    // all equal Size.
    FileJobRequest request{JobOperation::SimpleScramble, ScrambleKind::SimpleOM, "", "/huge", "/out"};
    ASSERT_EQ(RunOkCommand(request, ui, fs), JobOutcome::Succeeded);
    EXPECT_EQ(ui.gaugeMaximum, HugeSource::Size);
    EXPECT_EQ(ui.gaugeProgress, HugeSource::Size);
    EXPECT_EQ(fs.written, HugeSource::Size);
    // The end values alone could be right even if a count had wrapped on the way. A step to a
    // smaller value is recorded as an event of its own, and none may occur.
    EXPECT_EQ(std::count(ui.events.begin(), ui.events.end(), "progress went back"), 0);
}

} // namespace
} // namespace vortan
