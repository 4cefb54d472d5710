// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
// vortan-cli with a terminal, or stopped by a signal.
#include "CliHarness.h"
#include "CliOracle.h"
#include "filejob/Messages.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vortan::clitest {
namespace {

// Runs vortan-cli as a child and drives it through signals or a pseudo-terminal, then checks the
// exit code, the files and what the terminal displayed. The signal cases stop a job that is
// waiting for input and expect the destination untouched. The prompt cases wait for each question
// before typing the answer, because the terminal may still echo until then. Expected contents come
// from Oracle or ScrambledByTheRules, so the program's output is not compared with itself. The
// last suite reads the progress display back from the raw characters sent to the terminal.
struct StopRow
{
    std::string name;
    int signal;
    int exitCode;
    bool existing; // a file was at the destination and --force said to replace it

    friend void PrintTo(const StopRow& row, std::ostream* os) { *os << row.name; }
};

class CliStop : public ::testing::TestWithParam<StopRow>
{
};

// The source is a pipe that stays open: the job is blocked reading it when the signal comes.
TEST_P(CliStop, LeavesTheDestinationAsItWas)
{
    const StopRow& row = GetParam();
    const TempDir dir;
    const std::string destination = dir.path("out");
    const std::string old = "the file the user had";
    // The "-" makes standard input the source, which lets the test hold the job open for as long
    // as it sends no end of input.
    std::vector<std::string> arguments = {"scramble", "--kind", "simple-cs", "-", destination};
    if (row.existing) {
        WriteFile(destination, old);
        arguments.push_back("--force");
    }
    Child child(arguments);
    child.write(RandomBytes(5000, 1));
    // Once its input is read the job is in its block loop, its new file made.
    ASSERT_TRUE(child.waitUntilInputRead());
    ASSERT_EQ(::kill(child.pid(), row.signal), 0);
    const Outcome outcome = child.finish(std::string(), true);
    // SIGKILL cannot be caught: there is no message and no exit code, only the signal in the wait
    // status. The exitCode of those rows is not looked at, but the destination must be as intact
    // as in the others.
    if (row.signal == SIGKILL) {
        EXPECT_EQ(outcome.signal, SIGKILL);
    } else {
        EXPECT_EQ(outcome.signal, 0);
        EXPECT_EQ(outcome.exitCode, row.exitCode) << outcome.err;
        EXPECT_TRUE(Contains(outcome.err, "interrompu")) << outcome.err;
    }
    if (row.existing) {
        EXPECT_EQ(ReadFile(destination), old);
    } else {
        EXPECT_FALSE(Exists(destination));
    }
    // Not even a hidden half-written file: an unnamed one goes with the process.
    EXPECT_EQ(NamesIn(dir.path(".")), std::vector<std::string>(row.existing ? 1 : 0, "out"));
}

// The exit codes follow the shell's rule of 128 plus the signal number: SIGHUP is 1 and gives 129,
// SIGINT is 2 and gives 130, SIGTERM is 15 and gives 143.
INSTANTIATE_TEST_SUITE_P(Table, CliStop,
                         ::testing::Values(StopRow{"Interrupt", SIGINT, 130, false},
                                           StopRow{"Terminate", SIGTERM, 143, false},
                                           StopRow{"HangUp", SIGHUP, 129, false},
                                           StopRow{"InterruptOverAnExistingFile", SIGINT, 130, true},
                                           StopRow{"KilledOverAnExistingFile", SIGKILL, 0, true},
                                           StopRow{"KilledWithNoFileThere", SIGKILL, 0, false}),
                         RowName());

TEST(CliStandardOutputTerminal, IsAUsageError)
{
    PseudoTerminal terminal;
    const TempDir dir;
    WriteFile(dir.path("plain"), "content");
    // O_NOCTTY keeps this terminal from also becoming the child's controlling one: here it is
    // nothing but the standard output.
    const Outcome outcome = RunCli({"scramble", "--kind", "simple-om", dir.path("plain"), "-"}, std::string(),
                                   {{STDOUT_FILENO, terminal.slavePath(), O_RDWR | O_NOCTTY}});
    // A refused command line exits with 2, unlike a job that was tried and failed, which exits
    // with 1.
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(Contains(outcome.err, "la sortie standard est un terminal")) << outcome.err;
}

// The terminal opened without O_NOCTTY in the child's new session becomes its controlling one.
std::vector<Redirect> ControllingTerminal(const PseudoTerminal& terminal)
{
    // Descriptor 3 leaves 0, 1 and 2 alone, so error messages still arrive in outcome.err and not
    // on the terminal. What counts is the opening itself, not any use of the descriptor.
    return {{3, terminal.slavePath(), O_RDWR}};
}

// The prompt test looks for "ab" on the terminal to detect an echoed key, so a change of this
// value needs a change there.
const std::string Key = "abc";

struct PromptRow
{
    std::string name;
    JobDirection direction;
    // Played in order. The typed text carries its own newline or control character; nothing is
    // added to it.
    std::vector<std::pair<std::string, std::string>> script; // what to wait for, then what to type
    int exitCode;
    std::string says;       // part of standard error when the job does not run
    // The default lets most rows leave this field out.
    std::string notShown{}; // what the terminal must not show; nothing checked when empty

    friend void PrintTo(const PromptRow& row, std::ostream* os) { *os << row.name; }
};

// A Ctrl-D at a key prompt gives up the job.
const std::string KeyNotGiven = "Saisie de la clef interrompue : aucune clef n'a été donnée.";

class CliKeyPrompt : public ::testing::TestWithParam<PromptRow>
{
};

TEST_P(CliKeyPrompt, AsksWithoutEchoAndRestoresIt)
{
    const PromptRow& row = GetParam();
    PseudoTerminal terminal;
    const TempDir dir;
    const std::string plain = RandomBytes(3000, 8);
    const bool scramble = row.direction == JobDirection::Scramble;
    // When unscrambling, the source is made by the independent rules, so an error shared by both
    // directions of the program cannot cancel itself out.
    const std::string source = scramble ? plain : Oracle(ScrambleKind::KeyedOM, JobDirection::Scramble, Key, plain);
    WriteFile(dir.path("source"), source);
    Child child({scramble ? "scramble" : "unscramble", "--kind", "keyed-om", dir.path("source"), dir.path("out")},
                ControllingTerminal(terminal));
    for (const auto& [prompt, keys] : row.script) {
        // Typing before the prompt appears could reach the terminal while echo is still on, and
        // the key would show through no fault of the program.
        ASSERT_TRUE(terminal.waitFor(prompt)) << "terminal shows: " << terminal.shown();
        terminal.type(keys);
    }
    const Outcome outcome = child.finish();
    // Collects what is still waiting in the terminal, so that the checks below see everything the
    // child wrote.
    terminal.drain();
    EXPECT_EQ(outcome.exitCode, row.exitCode) << outcome.err;
    if (row.exitCode == 0) {
        const std::string expected =
            scramble ? Oracle(ScrambleKind::KeyedOM, JobDirection::Scramble, Key, plain) : plain;
        EXPECT_TRUE(SameBytes(ReadFile(dir.path("out")), expected));
    } else {
        EXPECT_TRUE(Contains(outcome.err, row.says)) << outcome.err;
        EXPECT_FALSE(Exists(dir.path("out")));
        // Covers temporary files as well: after a refusal or a Ctrl-C the folder holds the source
        // and nothing else.
        EXPECT_EQ(NamesIn(dir.path(".")), std::vector<std::string>{"source"}) << "a refused job left a file";
    }
    if (!row.notShown.empty()) {
        EXPECT_FALSE(Contains(terminal.shown(), row.notShown)) << "terminal shows: " << terminal.shown();
    }
    // Every script that types a key has "ab" in it, including the mistyped "abd" and the corrected
    // "abé", so these two letters reveal an echo in all of them.
    EXPECT_FALSE(Contains(terminal.shown(), "ab")) << "typed key shown: " << terminal.shown();
    // Holds for every row, also those given up by Ctrl-C or Ctrl-D: a shell left without echo
    // would be the user's problem.
    EXPECT_TRUE(terminal.echoOn());
}

// In the erase case "é" is two bytes but one character: the first \x7f removes it, the second
// removes "b", and "a" followed by "bc" gives the key "abc". Erasing byte by byte would leave "ab"
// and give "abbc". The literal is split there because "\x7fbc" would be read as one longer hex
// escape. \x15 is Ctrl-U, which drops "xyz" before the real key; \x04 is Ctrl-D and \x03 is
// Ctrl-C, which ends with 130.
INSTANTIATE_TEST_SUITE_P(
    Table, CliKeyPrompt,
    ::testing::Values(PromptRow{"ScrambleKeyTypedTwice",
                                JobDirection::Scramble,
                                {{"Clef : ", Key + "\n"}, {"Confirmez la clef : ", Key + "\n"}},
                                0,
                                ""},
                      PromptRow{"UnscrambleAsksOnce", JobDirection::Unscramble, {{"Clef : ", Key + "\n"}}, 0, ""},
                      PromptRow{"EraseKeyRemovesACharacter",
                                JobDirection::Unscramble,
                                {{"Clef : ", "abé\x7f\x7f"
                                             "bc\n"}},
                                0,
                                ""},
                      PromptRow{
                          "KillKeyStartsAgain", JobDirection::Unscramble, {{"Clef : ", "xyz\x15" + Key + "\n"}}, 0, ""},
                      PromptRow{"KeysDiffer",
                                JobDirection::Scramble,
                                {{"Clef : ", Key + "\n"}, {"Confirmez la clef : ", "abd\n"}},
                                1,
                                "Les deux clefs ne sont pas identiques !"},
                      // The whole key typed before Ctrl-D is still not taken.
                      PromptRow{"CtrlDAtTheFirstPromptWhenScrambling",
                                JobDirection::Scramble,
                                {{"Clef : ", Key + "\x04"}},
                                1,
                                KeyNotGiven,
                                "Confirmez"},
                      PromptRow{"CtrlDAtTheFirstPromptWhenUnscrambling",
                                JobDirection::Unscramble,
                                {{"Clef : ", Key + "\x04"}},
                                1,
                                KeyNotGiven},
                      PromptRow{"CtrlDOnAnEmptyKey", JobDirection::Unscramble, {{"Clef : ", "\x04"}}, 1, KeyNotGiven},
                      PromptRow{"CtrlDAtTheConfirmation",
                                JobDirection::Scramble,
                                {{"Clef : ", Key + "\n"}, {"Confirmez la clef : ", Key + "\x04"}},
                                1,
                                KeyNotGiven},
                      PromptRow{"CtrlCAtTheFirstPrompt", JobDirection::Scramble, {{"Clef : ", "\x03"}}, 130, ""},
                      PromptRow{"CtrlCAtTheConfirmation",
                                JobDirection::Scramble,
                                {{"Clef : ", Key + "\n"}, {"Confirmez la clef : ", "\x03"}},
                                130,
                                ""}),
    RowName());

// Stops the child as Ctrl-Z would, gives the terminal back its echo as the shell does, and lets the
// child go on as fg would.
void StopAndResume(const Child& child, PseudoTerminal& terminal)
{
    // SIGSTOP cannot be caught or ignored, so the child gets no chance to prepare for the pause.
    ASSERT_EQ(::kill(child.pid(), SIGSTOP), 0);
    int status = 0;
    // WUNTRACED makes waitpid report a child that is merely stopped. Waiting for that ensures the
    // child is no longer running when echo is turned on; otherwise it might act on the terminal in
    // between.
    ASSERT_EQ(::waitpid(child.pid(), &status, WUNTRACED), child.pid());
    ASSERT_TRUE(WIFSTOPPED(status));
    terminal.turnEchoOn();
    ASSERT_EQ(::kill(child.pid(), SIGCONT), 0);
}

// Polls every 5 ms, since the child turns echo off at a moment the test cannot know. It gives up
// after 30 seconds, and the steady clock keeps that limit true if the system time is changed.
bool EchoTurnsOffSoon(const PseudoTerminal& terminal)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (terminal.echoOn()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(CliKeyPromptResumed, KeepsTheKeyHidden)
{
    PseudoTerminal terminal;
    const TempDir dir;
    const std::string plain = RandomBytes(3000, 12);
    WriteFile(dir.path("source"), plain);
    Child child({"scramble", "--kind", "keyed-cs", dir.path("source"), dir.path("out")}, ControllingTerminal(terminal));
    ASSERT_TRUE(terminal.waitFor("Clef : ")) << terminal.shown();
    StopAndResume(child, terminal);
    // The key may only be typed once the resumed child has hidden it again; the prompt seen
    // earlier proves nothing about echo now.
    ASSERT_TRUE(EchoTurnsOffSoon(terminal)) << "echo stayed on after the job went on";
    terminal.type("secret1\n");
    ASSERT_TRUE(terminal.waitFor("Confirmez la clef : ")) << terminal.shown();
    terminal.type("secret1\n");
    const Outcome outcome = child.finish();
    terminal.drain();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_FALSE(Contains(terminal.shown(), "secret")) << terminal.shown();
    // A CS file starts with a kind byte that may be any value of a range, so the file is checked
    // by the rules rather than against one fixed expected content.
    EXPECT_TRUE(ScrambledByTheRules(ScrambleKind::KeyedCS, "secret1", plain, ReadFile(dir.path("out"))));
    EXPECT_TRUE(terminal.echoOn());
}

// 2500 "€" are 7500 bytes: more than a terminal line holds, and never cut.
TEST(CliKeyPromptLong, KeyIsNeverCut)
{
    PseudoTerminal terminal;
    const TempDir dir;
    const std::string plain = RandomBytes(5000, 13);
    WriteFile(dir.path("source"), plain);
    std::string typed;
    for (int i = 0; i < 2500; ++i) {
        typed += "€";
    }
    Child child({"scramble", "--kind", "keyed-om", dir.path("source"), dir.path("out")}, ControllingTerminal(terminal));
    ASSERT_TRUE(terminal.waitFor("Clef : ")) << terminal.shown();
    // On Linux a terminal reading line by line keeps at most 4096 bytes of a line, so 7500 bytes
    // get through whole only if the program does not rely on that mode.
    terminal.type(typed + "\n");
    ASSERT_TRUE(terminal.waitFor("Confirmez la clef : ")) << terminal.shown();
    terminal.type(typed + "\n");
    const Outcome outcome = child.finish();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    // Each "€" counts as one key byte, 0x80, its code in Windows-1252: the 7500 bytes typed become
    // a key of 2500 bytes.
    EXPECT_TRUE(
        ScrambledByTheRules(ScrambleKind::KeyedOM, std::string(2500, '\x80'), plain, ReadFile(dir.path("out"))));
}

// As gpg and age do: the user hears about the files before typing a key.
TEST(CliKeyPromptOrder, MissingSourceIsToldBeforeAnyKeyIsAsked)
{
    PseudoTerminal terminal;
    const TempDir dir;
    Child child({"scramble", "--kind", "keyed-om", dir.path("nothing"), dir.path("out")},
                ControllingTerminal(terminal));
    // Nothing is typed here, so a child that asked for a key first would be left waiting for an
    // answer.
    const Outcome outcome = child.finish();
    terminal.drain();
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(Contains(outcome.err, messages::SourceMissing)) << outcome.err;
    EXPECT_FALSE(Contains(terminal.shown(), "Clef")) << terminal.shown();
}

TEST(CliKeyPromptOrder, ReplaceQuestionComesBeforeTheKey)
{
    PseudoTerminal terminal;
    const TempDir dir;
    const std::string plain = RandomBytes(3000, 14);
    WriteFile(dir.path("source"), Oracle(ScrambleKind::KeyedOM, JobDirection::Scramble, Key, plain));
    WriteFile(dir.path("out"), "old");
    Child child({"unscramble", "--kind", "keyed-om", dir.path("source"), dir.path("out")},
                ControllingTerminal(terminal));
    ASSERT_TRUE(terminal.waitFor(std::string(messages::ReplaceDestination) + " (o/N) ")) << terminal.shown();
    // Checked while the question is still open: once it is answered, the key prompt is expected
    // and this would no longer say anything about the order.
    EXPECT_FALSE(Contains(terminal.shown(), "Clef")) << terminal.shown();
    terminal.type("o\n");
    ASSERT_TRUE(terminal.waitFor("Clef : ")) << terminal.shown();
    terminal.type(Key + "\n");
    const Outcome outcome = child.finish();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(SameBytes(ReadFile(dir.path("out")), plain));
}

struct ReplaceRow
{
    std::string name;
    std::string answer;
    bool replaced;

    friend void PrintTo(const ReplaceRow& row, std::ostream* os) { *os << row.name; }
};

class CliReplacePrompt : public ::testing::TestWithParam<ReplaceRow>
{
};

// Without --force an existing destination leads to the question. A refusal counts as a failed job,
// with exit code 1, and leaves the old content as it was.
TEST_P(CliReplacePrompt, ReplacesOnlyOnYes)
{
    PseudoTerminal terminal;
    const TempDir dir;
    const std::string plain = RandomBytes(3000, 10);
    const std::string old = "previous content";
    WriteFile(dir.path("plain"), plain);
    WriteFile(dir.path("out"), old);
    Child child({"scramble", "--kind", "simple-om", dir.path("plain"), dir.path("out")}, ControllingTerminal(terminal));
    ASSERT_TRUE(terminal.waitFor(std::string(messages::ReplaceDestination) + " (o/N) "))
        << "terminal shows: " << terminal.shown();
    terminal.type(GetParam().answer);
    const Outcome outcome = child.finish();
    if (GetParam().replaced) {
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_TRUE(ScrambledByTheRules(ScrambleKind::SimpleOM, "", plain, ReadFile(dir.path("out"))));
    } else {
        EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
        EXPECT_EQ(ReadFile(dir.path("out")), old);
    }
}

// Enter alone means no, as the capital N in "(o/N)" announces; "Oui" shows that the whole word is
// taken as well as the letter, and in capitals.
INSTANTIATE_TEST_SUITE_P(Table, CliReplacePrompt,
                         ::testing::Values(ReplaceRow{"O", "o\n", true}, ReplaceRow{"Oui", "Oui\n", true},
                                           ReplaceRow{"N", "n\n", false}, ReplaceRow{"JustEnter", "\n", false}),
                         RowName());

struct ProgressRow
{
    std::string name;
    bool quiet;

    friend void PrintTo(const ProgressRow& row, std::ostream* os) { *os << row.name; }
};

class CliProgressOnTerminal : public ::testing::TestWithParam<ProgressRow>
{
};

TEST_P(CliProgressOnTerminal, IsDrawnThenClearedUnlessQuiet)
{
    PseudoTerminal terminal;
    const TempDir dir;
    // 3145733 bytes: several megabytes to make progress on, and an odd size, so the work does not
    // end on a round boundary.
    const std::string plain = RandomBytes(3 * 1024 * 1024 + 5, 11);
    WriteFile(dir.path("plain"), plain);
    std::vector<std::string> arguments = {"scramble", "--kind", "simple-om", dir.path("plain"), dir.path("out")};
    if (GetParam().quiet) {
        arguments.push_back("--quiet");
    }
    // Standard error itself is the terminal here, so the messages are read from terminal.shown()
    // and not from outcome.err.
    Child child(arguments, {{STDERR_FILENO, terminal.slavePath(), O_RDWR | O_NOCTTY}});
    const Outcome outcome = child.finish();
    terminal.drain();
    ASSERT_EQ(outcome.exitCode, 0) << terminal.shown();
    EXPECT_TRUE(ScrambledByTheRules(ScrambleKind::SimpleOM, "", plain, ReadFile(dir.path("out"))));
    const std::string& shown = terminal.shown();
    if (GetParam().quiet) {
        EXPECT_EQ(shown, "");
        return;
    }
    const std::size_t full = shown.rfind("100 %");
    const std::size_t success = shown.find(std::string("vortan-cli: ") + messages::Scrambled);
    // Both positions must exist before the arithmetic below: npos in it would give meaningless
    // offsets.
    ASSERT_NE(full, std::string::npos) << shown;
    ASSERT_NE(success, std::string::npos) << shown;
    // The last drawing is blanked out and the cursor brought back before the text is written.
    const std::size_t lineStart = shown.rfind('\r', full);
    // The width is the number of characters between the carriage return that starts the last
    // drawing and the next one. With "\r100 %\r", five spaces and "\r" before the message, the
    // returns are at 0 and 6, so the width is 5. The message starts at 13, and the 7 characters
    // from 6 on must be a return, five spaces and a return.
    const std::size_t width = shown.find_first_of('\r', full) - lineStart - 1;
    EXPECT_EQ(shown.substr(success - width - 2, width + 2), "\r" + std::string(width, ' ') + "\r") << shown;
    // The percentage is padded to three columns, so 0 takes the same room as 100 and a later
    // drawing covers an earlier one.
    EXPECT_EQ(shown.substr(0, 6), "\r  0 %") << "the first drawing shows nothing done yet";
}

INSTANTIATE_TEST_SUITE_P(Table, CliProgressOnTerminal,
                         ::testing::Values(ProgressRow{"Shown", false}, ProgressRow{"Quiet", true}), RowName());

} // namespace
} // namespace vortan::clitest
