// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
// vortan-cli against hostile or unlucky conditions: whatever fails, no file is lost, no right leaks,
// and the message says which file and why, in French.
#include "CliHarness.h"
#include "filejob/Messages.h"
#include "scramble/KindByte.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vortan::clitest {
namespace {

// Runs vortan-cli on jobs that must fail or that meet an awkward source or destination, and
// compares the case's folder before and after. Each table row is chained from Hostile() and says
// how to make the files, what to run, and what must survive, vanish or be said. One test body
// serves the whole table: it makes the files, records the state of those to keep, runs the child
// under the row's file size limit, then checks. That order matters, as the recorded states are the
// reference. A second suite sets the immutable flag on a file or its folder and expects a refusal.
struct FileState
{
    std::string bytes;
    // The whole st_mode of the path itself, type bits included, so a link replaced by a regular
    // file with the same bytes still compares as different. 0 means nothing is there.
    mode_t mode = 0;
    std::string linkText;
    bool operator==(const FileState& other) const
    {
        return bytes == other.bytes && mode == other.mode && linkText == other.linkText;
    }
};

// lstat describes the path itself and stat what it leads to, so the state of a link covers its
// text and also the bytes of its target. Keeping "link" in a row therefore also guards the file
// behind it. A path that does not exist gives the default state, which equals that of no existing
// file.
FileState StateOf(const std::string& path)
{
    FileState state;
    struct stat st
    {
    };
    if (::lstat(path.c_str(), &st) != 0) {
        return state;
    }
    state.mode = st.st_mode;
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        // readlink adds no terminating NUL and returns -1 on failure, so the length has to be
        // passed on, and a failure gives an empty text.
        state.linkText.assign(target, length > 0 ? static_cast<std::size_t>(length) : 0);
    }
    struct stat followed
    {
    };
    // Content is read for regular files only; a folder or a dangling link keeps empty bytes and is
    // compared by mode and link text.
    if (::stat(path.c_str(), &followed) == 0 && S_ISREG(followed.st_mode)) {
        state.bytes = ReadFile(path);
    }
    return state;
}

// A first byte that no simple-cs file starts with.
char NotASimpleCsKindByte()
{
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop could run
    // forever.
    for (int byte = 0; byte < 256; ++byte) {
        if (!CheckKindByte(ScrambleKind::SimpleCS, static_cast<std::uint8_t>(byte))) {
            return static_cast<char>(byte);
        }
    }
    return 0;
}

// One case of the table. The setters return the row itself so that a case reads as one chain; the
// finished row is copied into the vector before the temporary goes. What a row does not set keeps
// its default: exit code 0, no size limit, nothing to keep, no extra check.
struct HostileRow
{
    std::string name;
    // Makes the files of the case in `dir`.
    std::function<void(const TempDir& dir)> makeFiles;
    // "@name" stands for that file of the case's folder.
    std::vector<std::string> arguments;
    int exitCode = 0;
    std::vector<std::string> errorParts; // parts of standard error
    std::vector<std::string> kept;       // files that must stay exactly as set up
    std::vector<std::string> absent;     // files that must not exist afterwards
    rlim_t fileSizeLimit = RLIM_INFINITY;
    std::function<void(const TempDir& dir)> check; // what else must hold

    HostileRow& setUp(std::function<void(const TempDir& dir)> files)
    {
        makeFiles = std::move(files);
        return *this;
    }
    HostileRow& runs(std::vector<std::string> words)
    {
        arguments = std::move(words);
        return *this;
    }
    HostileRow& exits(int code)
    {
        exitCode = code;
        return *this;
    }
    HostileRow& says(std::vector<std::string> parts)
    {
        errorParts = std::move(parts);
        return *this;
    }
    HostileRow& keeps(std::vector<std::string> names)
    {
        kept = std::move(names);
        return *this;
    }
    HostileRow& removes(std::vector<std::string> names)
    {
        absent = std::move(names);
        return *this;
    }
    HostileRow& limitingFileSize(rlim_t bytes)
    {
        fileSizeLimit = bytes;
        return *this;
    }
    HostileRow& checking(std::function<void(const TempDir& dir)> more)
    {
        check = std::move(more);
        return *this;
    }

    // GoogleTest finds this by argument-dependent lookup and prints the name of the case where it
    // would otherwise dump the bytes of the object.
    friend void PrintTo(const HostileRow& row, std::ostream* os) { *os << row.name; }
};

HostileRow Hostile(std::string name)
{
    HostileRow row;
    row.name = std::move(name);
    return row;
}

class CliHostile : public ::testing::TestWithParam<HostileRow>
{
};

TEST_P(CliHostile, LosesNothingAndSaysWhy)
{
    const HostileRow& row = GetParam();
    const TempDir dir;
    row.makeFiles(dir);
    std::map<std::string, FileState> before;
    for (const std::string& name : row.kept) {
        before[name] = StateOf(dir.path(name));
    }
    std::vector<std::string> arguments;
    for (const std::string& word : row.arguments) {
        // Only a leading @ counts: "@old" becomes the path of old in this case's folder, while
        // "--force" passes unchanged. "@nowhere/out" works too and names a folder that was not
        // made.
        arguments.push_back(word.rfind('@', 0) == 0 ? dir.path(word.substr(1)) : word);
    }
    // Every name is noted, not just the kept ones, so that an extra file left by a failed job
    // shows up too.
    const std::vector<std::string> namesBefore = NamesIn(dir.path("."));

    // The limit is set on the test process because a child inherits it, and is put back right
    // after the run so that later writes of the tests are not held to it.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    // Only the soft limit changes. Lowering the hard one could not be undone without privileges,
    // and every later case would suffer from it.
    limited.rlim_cur = row.fileSizeLimit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0); // inherited by the child
    const Outcome outcome = RunCli(arguments);
    ::setrlimit(RLIMIT_FSIZE, &saved);

    // Writing past RLIMIT_FSIZE raises SIGXFSZ, whose default action kills the process. Signal 0
    // here, together with the expected exit code, shows that the program met the limit as an
    // ordinary write error.
    EXPECT_EQ(outcome.signal, 0) << "killed by signal " << outcome.signal;
    EXPECT_EQ(outcome.exitCode, row.exitCode) << outcome.err;
    for (const std::string& part : row.errorParts) {
        EXPECT_TRUE(Contains(outcome.err, part)) << "missing « " << part << " » in: " << outcome.err;
    }
    // Pieces of the system's own English error texts: finding one means that such a text reached
    // the user untranslated.
    for (const char* english : {"No such", "Permission denied", "File too large", "Read-only", "Is a directory"}) {
        EXPECT_FALSE(Contains(outcome.err, english)) << outcome.err;
    }
    for (const auto& [name, state] : before) {
        EXPECT_EQ(StateOf(dir.path(name)), state) << name << " was changed";
    }
    for (const std::string& name : row.absent) {
        EXPECT_FALSE(Exists(dir.path(name))) << name;
    }
    for (const std::string& name : NamesIn(dir.path("."))) {
        EXPECT_NE(name.front(), '.') << "a temporary file stayed behind: " << name;
    }
    // A job that succeeds may add its destination. One that fails must leave the same set of
    // names, with nothing added and nothing gone.
    if (outcome.exitCode != 0) {
        EXPECT_EQ(NamesIn(dir.path(".")), namesBefore) << "a failed job changed the folder";
    }
    if (row.check) {
        row.check(dir);
    }
}

// The files most cases share. The source has 204800 bytes, over three times the 65536 allowed by
// the rows that limit the file size, so those jobs hit the limit partway through writing.
void Plain(const TempDir& dir)
{
    WriteFile(dir.path("plain"), RandomBytes(200 * 1024, 11));
    WriteFile(dir.path("old"), "the file the user had");
    WriteFile(dir.path("key"), "clef secrète\n");
    ::mkdir(dir.path("dir").c_str(), 0755);
}

// Does not follow links, so a destination that is still a link fails the S_ISREG check. A missing
// path gives 0, which fails it as well.
mode_t ModeOf(const std::string& path)
{
    struct stat st
    {
    };
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

std::vector<HostileRow> HostileRows()
{
    // The lambda below copies this string, since it runs long after this function has returned.
    const std::string kindByte(1, NotASimpleCsKindByte());
    return {
        Hostile("WrongKindKeepsTheFileAgreedToReplace")
            .setUp([kindByte](const TempDir& dir) {
                Plain(dir);
                // The first byte already rules out simple-cs. Since --force agrees to the
                // replacement in advance, only the refusal of the source protects the old file.
                WriteFile(dir.path("source"), kindByte + RandomBytes(5000, 2));
            })
            .runs({"unscramble", "--kind", "simple-cs", "--force", "@source", "@old"})
            .exits(1)
            .says({messages::WrongFormat})
            .keeps({"old", "source"}),
        Hostile("FileSizeLimitIsAWriteErrorNotADeath")
            .setUp(Plain)
            .runs({"scramble", "--kind", "simple-om", "@plain", "@out"})
            .limitingFileSize(64 * 1024)
            .exits(1)
            .says({"Erreur survenue lors de l'écriture ! « ", "out » : fichier trop grand."})
            .keeps({"plain"})
            .removes({"out"}),
        Hostile("FileSizeLimitKeepsTheOldFile")
            .setUp(Plain)
            .runs({"scramble", "--kind", "keyed-om", "--key-file", "@key", "--force", "@plain", "@old"})
            .limitingFileSize(64 * 1024)
            .exits(1)
            .says({"fichier trop grand"})
            .keeps({"plain", "old", "key"}),
        Hostile("SetuidSourceGivesAPlainFile")
            .setUp([](const TempDir& dir) {
                // The source becomes 04755 and the result must be 0755. The check masks with
                // 07777, not 0777, so that a setuid bit copied to the new file would be seen.
                Plain(dir);
                ::chmod(dir.path("plain").c_str(), 04755);
            })
            .runs({"scramble", "--kind", "simple-cs", "@plain", "@out"})
            .exits(0)
            .keeps({"plain"})
            .checking([](const TempDir& dir) { EXPECT_EQ(ModeOf(dir.path("out")) & 07777, 0755u); }),
        Hostile("LinkIsReplacedAndItsProtectedTargetKept")
            .setUp([](const TempDir& dir) {
                Plain(dir);
                WriteFile(dir.path("target"), "protected");
                ::chmod(dir.path("target").c_str(), 0444);
                // Writing through this link would change the target, so the job has to put a new
                // regular file in place of the link itself.
                ASSERT_EQ(::symlink(dir.path("target").c_str(), dir.path("link").c_str()), 0);
            })
            .runs({"scramble", "--kind", "simple-om", "--force", "@plain", "@link"})
            .exits(0)
            .keeps({"target"})
            .checking([](const TempDir& dir) { EXPECT_TRUE(S_ISREG(ModeOf(dir.path("link")))); }),
        Hostile("KeyFileAsDestination")
            .setUp(Plain)
            .runs({"scramble", "--kind", "keyed-cs", "--key-file", "@key", "--force", "@plain", "@key"})
            .exits(1)
            .says({messages::DestinationIsKeyFile})
            .keeps({"key", "plain"}),
        Hostile("LinkToTheKeyFileAsDestination")
            .setUp([](const TempDir& dir) {
                Plain(dir);
                // The destination's path differs from the key file's, so comparing the two paths
                // as text would not reveal that they lead to the same file.
                ASSERT_EQ(::symlink(dir.path("key").c_str(), dir.path("link").c_str()), 0);
            })
            .runs({"unscramble", "--kind", "keyed-om", "--key-file", "@key", "--force", "@plain", "@link"})
            .exits(1)
            .says({messages::DestinationIsKeyFile})
            .keeps({"key", "link"}),
        Hostile("HardLinkOfTheKeyFileAsDestination")
            .setUp([](const TempDir& dir) {
                Plain(dir);
                // A hard link has no target to resolve: only the device and inode numbers tell
                // that both names are one file.
                ASSERT_EQ(::link(dir.path("key").c_str(), dir.path("other-name").c_str()), 0);
            })
            .runs({"scramble", "--kind", "keyed-om", "--key-file", "@key", "--force", "@plain", "@other-name"})
            .exits(1)
            .says({messages::DestinationIsKeyFile})
            .keeps({"key", "other-name"}),
        Hostile("KeyWithNulCharacters")
            .setUp([](const TempDir& dir) {
                Plain(dir);
                // The length is given because a string built from the bare literal would stop at
                // the first NUL and make an empty key file.
                WriteFile(dir.path("nul-key"), std::string("\0\0\0", 3));
            })
            .runs({"scramble", "--kind", "keyed-cs", "--key-file", "@nul-key", "@plain", "@out"})
            .exits(1)
            .says({"caractère nul"})
            .keeps({"plain"})
            .removes({"out"}),
        Hostile("DestinationFolderMissing")
            .setUp(Plain)
            .runs({"scramble", "--kind", "simple-cs", "@plain", "@nowhere/out"})
            .exits(1)
            .says({messages::WriteError, "nowhere/out » : fichier ou dossier introuvable."})
            .keeps({"plain"}),
        Hostile("SourceIsAFolder")
            .setUp(Plain)
            .runs({"scramble", "--kind", "simple-cs", "@dir", "@out"})
            .exits(1)
            .says({messages::SourceMissing, "dir » : c'est un dossier."})
            .removes({"out"}),
        Hostile("SourceMissing")
            .setUp(Plain)
            .runs({"scramble", "--kind", "simple-cs", "@nothing", "@out"})
            .exits(1)
            .says({"nothing » : fichier ou dossier introuvable."})
            .removes({"out"}),
    };
}

INSTANTIATE_TEST_SUITE_P(Table, CliHostile, ::testing::ValuesIn(HostileRows()), RowName());

// Immutable files and folders cannot be replaced, even by root: the user hears so at once, and is
// not asked whether to replace a write-protected file, which would be untrue.
class CliImmutable : public ::testing::TestWithParam<bool>
{
};

TEST_P(CliImmutable, DestinationIsReportedAsNotReplaceable)
{
    const bool folderImmutable = GetParam();
    const TempDir dir;
    WriteFile(dir.path("plain"), RandomBytes(3000, 4));
    ::mkdir(dir.path("box").c_str(), 0755);
    WriteFile(dir.path("box/old"), "old");
    ::chmod(dir.path("box/old").c_str(), 0444);
    // An immutable folder refuses to have entries added, removed or renamed; an immutable file
    // cannot itself be removed or replaced. Both must lead to the same message.
    const std::string fixed = folderImmutable ? dir.path("box") : dir.path("box/old");
    if (std::system(("chattr +i '" + fixed + "' 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "chattr +i needs root and a file system that keeps the flag";
    }
    const Outcome outcome =
        RunCli({"scramble", "--kind", "simple-om", "--force", dir.path("plain"), dir.path("box/old")});
    // The flag comes off before the other checks, because even root cannot delete the file or
    // empty the folder while it is set. A failure here is recorded without ending the test.
    EXPECT_EQ(std::system(("chattr -i '" + fixed + "'").c_str()), 0) << "chattr -i " << fixed;
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(Contains(outcome.err, messages::DestinationNotDeleted)) << outcome.err;
    EXPECT_TRUE(Contains(outcome.err, "opération non permise")) << outcome.err;
    // The file is also read-only, mode 0444, so this shows that the immutable flag is reported and
    // not the write protection.
    EXPECT_FALSE(Contains(outcome.err, "protégé")) << outcome.err;
    EXPECT_EQ(ReadFile(dir.path("box/old")), "old");
    EXPECT_EQ(NamesIn(dir.path("box")), std::vector<std::string>{"old"});
}

INSTANTIATE_TEST_SUITE_P(Table, CliImmutable, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "Folder" : "File"; });

} // namespace
} // namespace vortan::clitest
