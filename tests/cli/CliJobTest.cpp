// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
// vortan-cli seen from outside: files, pipes, key files, existing destinations, exit statuses.
#include "CliHarness.h"
#include "CliOracle.h"
#include "filejob/Messages.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vortan::clitest {
namespace {

// Runs the tool on files in a temporary directory or over pipes, and checks the exit status, what
// it printed and which files exist afterwards. Most tests are tables: a row struct holds the case,
// a parameterized test builds the command line from it, and the instantiation below lists the
// rows. Scrambled bytes are judged by ScrambledByTheRules and Oracle, with the key in its
// Windows-1252 form, so the tool is not its own witness. Throughout, 0 is success, 1 a job that
// failed or was refused, and 2 a wrong command line.
constexpr std::size_t Big = 3 * 1024 * 1024 + 5; // several job chunks, not a whole number of blocks
constexpr auto Scramble = JobDirection::Scramble;
constexpr auto Unscramble = JobDirection::Unscramble;

// One key in two encodings: `utf8` is what the tool is given, `bytes` is what the rules are
// applied with. Both must describe the same characters in the same order.
struct KeyText
{
    std::string utf8;
    std::string bytes;
};

// A key of `length` characters mixing ASCII with characters whose Windows-1252 byte is high.
KeyText MakeKey(std::size_t length)
{
    static const std::pair<const char*, char> pool[] = {
        {"a", 'a'}, {"é", '\xE9'}, {"Z", 'Z'}, {"€", '\x80'}, {"7", '7'}, {"œ", '\x9C'},
        {" ", ' '}, {"ÿ", '\xFF'}, {"q", 'q'}, {"Ç", '\xC7'}, {"~", '~'},
    };
    KeyText key;
    for (std::size_t i = 0; i < length; ++i) {
        // As 7 and 11 have no common factor, each run of 11 characters uses the whole pool, and i
        // / 11 shifts the next run by one so that the key does not simply repeat every 11. i = 0,
        // 1, 2 give entries 0, 7, 3, so a key of three is "aÿ€": 6 bytes in UTF-8, 3 in
        // Windows-1252. i = 11 gives 78 % 11 = 1, "é", not "a" again.
        const auto& [utf8, byte] = pool[(i * 7 + i / 11) % std::size(pool)];
        key.utf8 += utf8;
        key.bytes += byte;
    }
    return key;
}

enum class Channel
{
    Files,      // SOURCE and DESTINATION are paths
    Pipes,      // "-" for both
    // The source must be a path here, because standard input is already taken by the key.
    KeyOnStdin, // paths, and the key on standard input
};

struct RoundTripRow
{
    std::string name;
    ScrambleKind kind;
    std::size_t keyLength; // 0 for keyless kinds
    std::size_t size;
    Channel channel;

    // GoogleTest finds this overload by argument lookup and prints the row's name in its messages;
    // without it, it would dump the bytes of the struct. The other row types do the same.
    friend void PrintTo(const RoundTripRow& row, std::ostream* os) { *os << row.name; }
};

class CliRoundTrip : public ::testing::TestWithParam<RoundTripRow>
{
protected:
    // Runs one command over `input`; what it wrote is in `output`.
    Outcome run(JobDirection direction, const std::string& input, const std::string& keyUtf8, std::string& output)
    {
        const RoundTripRow& row = GetParam();
        std::vector<std::string> arguments = {direction == Scramble ? "scramble" : "unscramble", "--kind",
                                              KindName(row.kind)};
        std::string standardInput;
        if (IsKeyedKind(row.kind)) {
            // The key goes to standard input without a line end but into the key file with one.
            // Both must give the same key, so the final newline must not count as part of it.
            if (row.channel == Channel::KeyOnStdin) {
                arguments.insert(arguments.end(), {"--key-file", "-"});
                standardInput = keyUtf8;
            } else {
                WriteFile(m_dir.path("key"), keyUtf8 + "\n");
                arguments.insert(arguments.end(), {"--key-file", m_dir.path("key")});
            }
        }
        // With pipes the input travels on standard input and the result is the whole standard
        // output. A keyed kind still reads its key from the file written above.
        if (row.channel == Channel::Pipes) {
            arguments.insert(arguments.end(), {"-", "-"});
            const Outcome outcome = RunCli(arguments, input);
            output = outcome.out;
            return outcome;
        }
        const std::string source = m_dir.path("source");
        // Each direction has its own destination. Sharing one name would make the second command
        // meet an existing file and be refused, as no --force is given. The source is overwritten
        // for the second command, so the original bytes are no longer in the directory when it
        // runs.
        const std::string destination = m_dir.path(direction == Scramble ? "scrambled" : "unscrambled");
        WriteFile(source, input);
        arguments.insert(arguments.end(), {source, destination});
        const Outcome outcome = RunCli(arguments, standardInput);
        EXPECT_EQ(outcome.out, "");
        // A missing destination becomes an empty result instead of a read failure, so the caller's
        // check of the exit status, with the tool's own error text, is what reports it.
        output = Exists(destination) ? ReadFile(destination) : std::string();
        return outcome;
    }

    TempDir m_dir;
};

TEST_P(CliRoundTrip, ScramblesByTheRulesAndBack)
{
    const RoundTripRow& row = GetParam();
    // The seed comes from the row, so a failing case gets the same bytes on the next run.
    const std::string plain = RandomBytes(row.size, static_cast<unsigned>(row.size + row.keyLength));
    const KeyText key = MakeKey(row.keyLength);

    std::string scrambled;
    // Keyless kinds go this way whatever their key length of 0. A keyed row with a shorter key,
    // such as those of length 1, cannot be scrambled by the tool, so it tests unscrambling alone,
    // on input made by Oracle; the Cs kinds need one more byte in front of that.
    if (!IsKeyedKind(row.kind) || row.keyLength >= MinScrambleKeyLength) {
        const Outcome outcome = run(Scramble, plain, key.utf8, scrambled);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        // The whole of standard error is compared, so an extra warning fails the test as well.
        EXPECT_EQ(outcome.err, std::string("vortan-cli: ") + messages::Scrambled + "\n");
        ASSERT_TRUE(ScrambledByTheRules(row.kind, key.bytes, plain, scrambled));
    } else {
        // Too short to scramble with, long enough to unscramble with: the rules make the input.
        scrambled = (IsCsKind(row.kind) ? std::string(1, '\x2A') : std::string()) +
                    Oracle(row.kind, Scramble, key.bytes, plain);
    }

    std::string unscrambled;
    // Runs on bytes already checked against the rules, or made by them. A failure from here on
    // therefore belongs to unscrambling and not to the step before.
    const Outcome outcome = run(Unscramble, scrambled, key.utf8, unscrambled);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err, std::string("vortan-cli: ") + messages::Unscrambled + "\n");
    EXPECT_TRUE(SameBytes(unscrambled, plain));
}

// Every kind meets the large size, and sizes 0 and 1 cover inputs with little or nothing to work
// on. Key lengths 255 and 256 lie on either side of what one byte can count, and 2500 is the
// longest key accepted, since CliKeyRefused expects 2501 to fail.
INSTANTIATE_TEST_SUITE_P(
    Table, CliRoundTrip,
    ::testing::Values(
        RoundTripRow{"SimpleCsEmptyFiles", ScrambleKind::SimpleCS, 0, 0, Channel::Files},
        RoundTripRow{"SimpleCs2049Pipes", ScrambleKind::SimpleCS, 0, 2049, Channel::Pipes},
        RoundTripRow{"SimpleCsBigFiles", ScrambleKind::SimpleCS, 0, Big, Channel::Files},
        RoundTripRow{"SimpleOmOneByteFiles", ScrambleKind::SimpleOM, 0, 1, Channel::Files},
        RoundTripRow{"SimpleOmEmptyPipes", ScrambleKind::SimpleOM, 0, 0, Channel::Pipes},
        RoundTripRow{"SimpleOmBigPipes", ScrambleKind::SimpleOM, 0, Big, Channel::Pipes},
        RoundTripRow{"KeyedCsKey1UnscrambleFiles", ScrambleKind::KeyedCS, 1, 2049, Channel::Files},
        RoundTripRow{"KeyedCsKey3OneBytePipes", ScrambleKind::KeyedCS, 3, 1, Channel::Pipes},
        RoundTripRow{"KeyedCsKey255BigFiles", ScrambleKind::KeyedCS, 255, Big, Channel::Files},
        RoundTripRow{"KeyedCsKey256BigPipes", ScrambleKind::KeyedCS, 256, Big, Channel::Pipes},
        RoundTripRow{"KeyedCsKey2500BigKeyOnStdin", ScrambleKind::KeyedCS, 2500, Big, Channel::KeyOnStdin},
        RoundTripRow{"KeyedOmKey1UnscramblePipes", ScrambleKind::KeyedOM, 1, Big, Channel::Pipes},
        RoundTripRow{"KeyedOmKey3EmptyFiles", ScrambleKind::KeyedOM, 3, 0, Channel::Files},
        RoundTripRow{"KeyedOmKey255Size2049Pipes", ScrambleKind::KeyedOM, 255, 2049, Channel::Pipes},
        RoundTripRow{"KeyedOmKey256BigFiles", ScrambleKind::KeyedOM, 256, Big, Channel::Files},
        RoundTripRow{"KeyedOmKey2500BigPipes", ScrambleKind::KeyedOM, 2500, Big, Channel::Pipes},
        RoundTripRow{"KeyedOmKey3Size2049KeyOnStdin", ScrambleKind::KeyedOM, 3, 2049, Channel::KeyOnStdin}),
    RowName());

// The bytes a key file gives reach the job: checked through the rules, not through the program.
struct KeyBytesRow
{
    std::string name;
    ScrambleKind kind;
    // The key file exactly as written, in UTF-8 and with its line ends.
    std::string content;
    // The key expected from it: Windows-1252, less one final line end.
    std::string bytes;

    friend void PrintTo(const KeyBytesRow& row, std::ostream* os) { *os << row.name; }
};

class CliKeyFileBytes : public ::testing::TestWithParam<KeyBytesRow>
{
};

TEST_P(CliKeyFileBytes, AreTheKey)
{
    const KeyBytesRow& row = GetParam();
    const TempDir dir;
    const std::string plain = RandomBytes(5000, 7);
    WriteFile(dir.path("key"), row.content);
    WriteFile(dir.path("plain"), plain);
    const Outcome outcome = RunCli({"scramble", "--kind", KindName(row.kind), "--key-file", dir.path("key"),
                                    dir.path("plain"), dir.path("scrambled")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    // A round trip could not show a misread key, because the same mistake in both directions would
    // cancel out. Comparing with the expected bytes does show it.
    EXPECT_TRUE(ScrambledByTheRules(row.kind, row.bytes, plain, ReadFile(dir.path("scrambled"))));
}

// "clé" is four bytes in the file but must act as the three bytes 63 6C E9. One line end is
// dropped, be it CR LF or LF, so "abc\n\n" leaves a four-byte key ending in a newline. The literal
// "cl\xE9" "f" is split because a hex escape takes in every hex digit that follows, and "f" is
// one.
INSTANTIATE_TEST_SUITE_P(Table, CliKeyFileBytes,
                         ::testing::Values(KeyBytesRow{"AccentIsE9", ScrambleKind::KeyedOM, "clé", "cl\xE9"},
                                           KeyBytesRow{"CrLfDropped", ScrambleKind::KeyedCS, "cléf\r\n",
                                                       "cl\xE9"
                                                       "f"},
                                           KeyBytesRow{"OnlyOneNewlineDropped", ScrambleKind::KeyedOM, "abc\n\n",
                                                       "abc\n"}),
                         RowName());

struct KeyRefusalRow
{
    std::string name;
    JobDirection direction;
    ScrambleKind kind;
    std::string keyText;
    bool onStandardInput;
    std::string says; // a whole line of standard error

    friend void PrintTo(const KeyRefusalRow& row, std::ostream* os) { *os << row.name; }
};

class CliKeyRefused : public ::testing::TestWithParam<KeyRefusalRow>
{
};

TEST_P(CliKeyRefused, FailsBeforeCreatingAnything)
{
    const KeyRefusalRow& row = GetParam();
    const TempDir dir;
    // The source is present and readable, so the key is the only thing left to refuse.
    WriteFile(dir.path("source"), RandomBytes(3000, 3));
    std::vector<std::string> arguments = {row.direction == Scramble ? "scramble" : "unscramble", "--kind",
                                          KindName(row.kind), "--key-file"};
    arguments.push_back(row.onStandardInput ? "-" : dir.path("key"));
    arguments.insert(arguments.end(), {dir.path("source"), dir.path("destination")});
    // With the key on standard input no key file is written; the text is fed through the pipe
    // instead.
    if (!row.onStandardInput) {
        WriteFile(dir.path("key"), row.keyText);
    }
    const Outcome outcome = RunCli(arguments, row.onStandardInput ? row.keyText : std::string());
    EXPECT_EQ(outcome.exitCode, 1);
    // The prefix before and the newline after pin the whole line: a longer message that merely
    // contains the expected words does not pass.
    EXPECT_TRUE(Contains(outcome.err, "vortan-cli: " + row.says + "\n")) << outcome.err;
    EXPECT_FALSE(Exists(dir.path("destination")));
}

// The line end goes before the key is judged: "ab\n" has two characters and "\n" is an empty key.
// Being too short matters only for scrambling, as CliRoundTrip unscrambles with a single
// character; an empty key is refused there too, with a text that depends on the kind. The limit is
// counted in characters.
INSTANTIATE_TEST_SUITE_P(
    Table, CliKeyRefused,
    ::testing::Values(
        KeyRefusalRow{"TwoCharactersToScramble", Scramble, ScrambleKind::KeyedCS, "ab\n", false, messages::KeyTooShort},
        KeyRefusalRow{"TwoCharactersOnStandardInput", Scramble, ScrambleKind::KeyedOM, "ab", true,
                      messages::KeyTooShort},
        KeyRefusalRow{"EmptyToUnscrambleKeyedOm", Unscramble, ScrambleKind::KeyedOM, "", false, messages::KeyMissingOM},
        // The dialog's own text ends in a blank; the terminal line does not.
        KeyRefusalRow{"EmptyToUnscrambleKeyedCs", Unscramble, ScrambleKind::KeyedCS, "\n", false,
                      "Vous avez oublié le mot de passe !"},
        KeyRefusalRow{"CharacterOutsideWindows1252", Scramble, ScrambleKind::KeyedOM, "ab☃c\n", false,
                      "La clef contient le caractère « ☃ » (U+2603), que le codage des clefs (Windows-1252) ne "
                      "peut pas représenter."},
        KeyRefusalRow{"LongerThan2500", Unscramble, ScrambleKind::KeyedCS, std::string(2501, 'k'), false,
                      "La clef est trop longue : 2501 caractères, 2500 au maximum."}),
    RowName());

struct DestinationRow
{
    std::string name;
    // Gives the existing file mode 0444 before the run.
    bool readOnly;
    bool force;
    bool replaced;

    friend void PrintTo(const DestinationRow& row, std::ostream* os) { *os << row.name; }
};

class CliExistingDestination : public ::testing::TestWithParam<DestinationRow>
{
};

TEST_P(CliExistingDestination, ReplacedOnlyWithForce)
{
    const DestinationRow& row = GetParam();
    const TempDir dir;
    const std::string plain = RandomBytes(4000, 5);
    const std::string old = "previous content";
    WriteFile(dir.path("plain"), plain);
    WriteFile(dir.path("out"), old);
    if (row.readOnly) {
        ASSERT_EQ(::chmod(dir.path("out").c_str(), 0444), 0);
    }
    std::vector<std::string> arguments = {"scramble", "--kind", "simple-om", dir.path("plain"), dir.path("out")};
    // Comes after both paths here, so the tool must accept options behind its operands.
    if (row.force) {
        arguments.push_back("--force");
    }
    const Outcome outcome = RunCli(arguments);
    // With --force even a read-only file must be replaced. Without it the child, in a session of
    // its own, has no terminal on which to ask, so it must refuse, name the option that would
    // allow it and leave the old content alone.
    if (row.replaced) {
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_TRUE(ScrambledByTheRules(ScrambleKind::SimpleOM, "", plain, ReadFile(dir.path("out"))));
    } else {
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(Contains(outcome.err, messages::ReplaceDestination)) << outcome.err;
        EXPECT_TRUE(Contains(outcome.err, "--force")) << outcome.err;
        EXPECT_EQ(ReadFile(dir.path("out")), old);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CliExistingDestination,
                         ::testing::Values(DestinationRow{"KeptWithoutForceOrTerminal", false, false, false},
                                           DestinationRow{"ReplacedWithForce", false, true, true},
                                           DestinationRow{"ReadOnlyKeptWithoutForce", true, false, false},
                                           DestinationRow{"ReadOnlyReplacedWithForce", true, true, true}),
                         RowName());

// The ways in which the destination can turn out to be the source. Only the first can be
// recognized by comparing the two arguments.
enum class SameWay
{
    SamePath,
    SymbolicLink,
    StandardOutput,
};

struct SameFileRow
{
    std::string name;
    SameWay way;

    friend void PrintTo(const SameFileRow& row, std::ostream* os) { *os << row.name; }
};

class CliSameFile : public ::testing::TestWithParam<SameFileRow>
{
};

TEST_P(CliSameFile, IsRefusedAndTheSourceKept)
{
    const TempDir dir;
    const std::string source = dir.path("source");
    const std::string content = RandomBytes(3000, 9);
    WriteFile(source, content);
    std::vector<Redirect> redirects;
    std::string destination = source;
    if (GetParam().way == SameWay::SymbolicLink) {
        destination = dir.path("link");
        ASSERT_EQ(::symlink(source.c_str(), destination.c_str()), 0);
    } else if (GetParam().way == SameWay::StandardOutput) {
        destination = "-";
        // O_APPEND without O_TRUNC leaves the source whole when the child opens it. If the job ran
        // all the same, its output would be added to the very file it is reading, and the last
        // check would see that.
        redirects.push_back({STDOUT_FILENO, source, O_WRONLY | O_APPEND});
    }
    const Outcome outcome =
        RunCli({"scramble", "--kind", "simple-cs", "--force", source, destination}, std::string(), redirects);
    // --force is given, so the refusal cannot come from the destination merely existing.
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(Contains(outcome.err, messages::SameFile)) << outcome.err;
    EXPECT_EQ(ReadFile(source), content);
}

INSTANTIATE_TEST_SUITE_P(Table, CliSameFile,
                         ::testing::Values(SameFileRow{"SamePath", SameWay::SamePath},
                                           SameFileRow{"SymbolicLinkToTheSource", SameWay::SymbolicLink},
                                           SameFileRow{"StandardOutputAppendsToTheSource", SameWay::StandardOutput}),
                         RowName());

struct FailureRow
{
    std::string name;
    JobDirection direction;
    ScrambleKind kind;
    // When false no source is written, and the expected message also has the quoted path and the
    // reason after `says`.
    bool sourceExists;
    std::string source;
    std::string says;

    friend void PrintTo(const FailureRow& row, std::ostream* os) { *os << row.name; }
};

class CliJobFails : public ::testing::TestWithParam<FailureRow>
{
};

TEST_P(CliJobFails, WithTheJobsTextAndNoDestination)
{
    const FailureRow& row = GetParam();
    const TempDir dir;
    if (row.sourceExists) {
        WriteFile(dir.path("source"), row.source);
    }
    // Written for every row but named on the command line only for keyed kinds, since a keyless
    // kind with --key-file is a usage error.
    WriteFile(dir.path("key"), "abc");
    std::vector<std::string> arguments = {row.direction == Scramble ? "scramble" : "unscramble", "--kind",
                                          KindName(row.kind)};
    if (IsKeyedKind(row.kind)) {
        arguments.insert(arguments.end(), {"--key-file", dir.path("key")});
    }
    arguments.insert(arguments.end(), {dir.path("source"), dir.path("destination")});
    const Outcome outcome = RunCli(arguments);
    EXPECT_EQ(outcome.exitCode, 1);
    const std::string quotedSource = "« " + dir.path("source") + " »";
    // An exact comparison. For an existing source it is the prefix, `says` and a newline; for a
    // missing one, « path » and "fichier ou dossier introuvable." come before the newline.
    EXPECT_EQ(outcome.err, "vortan-cli: " + row.says +
                               (row.sourceExists ? "" : " " + quotedSource + " : fichier ou dossier introuvable.") +
                               "\n");
    EXPECT_FALSE(Exists(dir.path("destination")));
}

// Unscrambling a Cs kind checks the first byte, and a byte of the simple kind is not accepted for
// the keyed one, nor the reverse. An empty source has no such byte and is refused as well, whereas
// CliRoundTrip takes an empty Om input as valid.
INSTANTIATE_TEST_SUITE_P(
    Table, CliJobFails,
    ::testing::Values(FailureRow{"MissingSource", Scramble, ScrambleKind::SimpleOM, false, "", messages::SourceMissing},
                      FailureRow{"KeyedKindByteAsSimpleCs", Unscramble, ScrambleKind::SimpleCS, true,
                                 "\x10"
                                 "abc",
                                 messages::WrongFormat},
                      FailureRow{"SimpleKindByteAsKeyedCs", Unscramble, ScrambleKind::KeyedCS, true,
                                 "\xC8"
                                 "abc",
                                 messages::WrongFormat},
                      FailureRow{"EmptyCsSource", Unscramble, ScrambleKind::SimpleCS, true, "", messages::WrongFormat}),
    RowName());

TEST(CliStandardOutput, FullDeviceIsAWriteError)
{
    const TempDir dir;
    WriteFile(dir.path("plain"), RandomBytes(5000, 2));
    // Writes to /dev/full fail with ENOSPC. The message must name standard output, as there is no
    // path to show.
    const Outcome outcome = RunCli({"scramble", "--kind", "simple-om", dir.path("plain"), "-"}, std::string(),
                                   {{STDOUT_FILENO, "/dev/full", O_WRONLY}});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err,
              std::string("vortan-cli: ") + messages::WriteError + " la sortie standard : disque plein.\n");
}

TEST(CliStandardOutput, ReaderGoneIsAWriteErrorNotADeath)
{
    const TempDir dir;
    WriteFile(dir.path("plain"), RandomBytes(Big, 4));
    // Child is used directly because the reading end has to be closed before finish() starts
    // gathering. Big is far more than a pipe holds, so the tool cannot have written everything
    // before the reader goes.
    Child child({"scramble", "--kind", "simple-cs", dir.path("plain"), "-"});
    child.closeOutput();
    const Outcome outcome = child.finish();
    // The harness starts the child with SIGPIPE at its default, which would kill it. A signal of 0
    // shows that the tool deals with the broken pipe itself and lives to report it.
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(Contains(outcome.err, messages::WriteError)) << outcome.err;
}

TEST(CliQuiet, SaysNothingOnSuccess)
{
    const TempDir dir;
    const std::string plain = RandomBytes(3000, 6);
    WriteFile(dir.path("plain"), plain);
    const Outcome outcome = RunCli({"scramble", "--quiet", "--kind", "simple-cs", dir.path("plain"), "-"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "");
    // Standard output carries the scrambled bytes and nothing else, so a stray message there would
    // fail this check.
    EXPECT_TRUE(ScrambledByTheRules(ScrambleKind::SimpleCS, "", plain, outcome.out));
}

struct UsageRow
{
    std::string name;
    std::vector<std::string> arguments; // "@" stands for an existing file
    // A part of the message that points at the fault, often the offending word itself.
    std::string says;

    friend void PrintTo(const UsageRow& row, std::ostream* os) { *os << row.name; }
};

class CliUsage : public ::testing::TestWithParam<UsageRow>
{
};

TEST_P(CliUsage, ExitsWithTwoAndTouchesNothing)
{
    const TempDir dir;
    WriteFile(dir.path("file"), "content");
    std::vector<std::string> arguments = GetParam().arguments;
    // The table is built before the test has its directory, so the rows use placeholders. Only a
    // whole argument is replaced: "@" by the file written above, "@new" by a path that must still
    // not exist at the end.
    for (std::string& argument : arguments) {
        if (argument == "@") {
            argument = dir.path("file");
        } else if (argument == "@new") {
            argument = dir.path("new");
        }
    }
    const Outcome outcome = RunCli(arguments);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(Contains(outcome.err, GetParam().says)) << outcome.err;
    EXPECT_TRUE(Contains(outcome.err, "vortan-cli --help")) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_FALSE(Exists(dir.path("new")));
}

// The keyed kind without a key file fails because the child has no terminal to ask on. With "-"
// for both key and source, one standard input would have to serve twice. Every message must also
// point to --help, which the test checks for all rows.
INSTANTIATE_TEST_SUITE_P(
    Table, CliUsage,
    ::testing::Values(UsageRow{"NoArguments", {}, "commande manquante"},
                      UsageRow{"UnknownOption", {"scramble", "--kind", "simple-cs", "--fast", "@", "@new"}, "--fast"},
                      UsageRow{"UnknownKind", {"unscramble", "--kind", "rot13", "@", "@new"}, "rot13"},
                      UsageRow{"DestinationMissing", {"scramble", "--kind", "simple-om", "@"}, "DESTINATION"},
                      UsageRow{"KeyFileWithKeylessKind",
                               {"scramble", "--kind", "simple-cs", "--key-file", "@", "@", "@new"},
                               "--key-file"},
                      UsageRow{"NoTerminalToAskTheKey", {"scramble", "--kind", "keyed-cs", "@", "@new"}, "--key-file"},
                      UsageRow{"KeyAndSourceOnStandardInput",
                               {"scramble", "--kind", "keyed-om", "--key-file", "-", "-", "@new"},
                               "entrée standard"}),
    RowName());

TEST(CliHelp, EveryWayExplainsEveryKind)
{
    for (const char* way : {"--help", "-h", "help"}) {
        SCOPED_TRACE(way);
        const Outcome outcome = RunCli({way});
        EXPECT_EQ(outcome.exitCode, 0);
        // Help that was asked for is a result, so it goes to standard output with status 0, unlike
        // the usage errors above.
        EXPECT_EQ(outcome.err, "");
        for (const char* word : {"simple-cs", "simple-om", "keyed-cs", "keyed-om", "--key-file", "--force", "--quiet",
                                 "cryptographie", "| vortan-cli", "Codes de sortie", "130", "143"}) {
            EXPECT_TRUE(Contains(outcome.out, word)) << word;
        }
    }
}

} // namespace
} // namespace vortan::clitest
