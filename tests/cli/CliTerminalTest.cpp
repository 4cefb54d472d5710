// vortan-cli with a terminal, or stopped by a signal.
#include "CliHarness.h"
#include "CliOracle.h"
#include "filejob/Messages.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace vortan::clitest {
namespace {

// Waits, within a generous hang guard, until `path` exists.
bool AppearsSoon(const std::string& path)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

struct StopRow
{
    std::string name;
    int signal;
    int exitCode;

    friend void PrintTo(const StopRow& row, std::ostream* os) { *os << row.name; }
};

class CliStop : public ::testing::TestWithParam<StopRow>
{
};

// The source is a pipe that stays open: the job is blocked reading it when the signal comes.
TEST_P(CliStop, RemovesTheIncompleteDestination)
{
    const TempDir dir;
    const std::string destination = dir.path("out");
    Child child({"scramble", "--kind", "simple-cs", "-", destination});
    child.write(RandomBytes(5000, 1));
    // The destination is created after the handlers are in place.
    ASSERT_TRUE(AppearsSoon(destination));
    ASSERT_EQ(::kill(child.pid(), GetParam().signal), 0);
    const Outcome outcome = child.finish(std::string(), true);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, GetParam().exitCode) << outcome.err;
    EXPECT_TRUE(Contains(outcome.err, "interrompu")) << outcome.err;
    EXPECT_FALSE(Exists(destination));
}

INSTANTIATE_TEST_SUITE_P(Table, CliStop,
                         ::testing::Values(StopRow{"Interrupt", SIGINT, 130}, StopRow{"Terminate", SIGTERM, 143},
                                           StopRow{"HangUp", SIGHUP, 129}),
                         RowName());

TEST(CliStandardOutputTerminal, IsAUsageError)
{
    PseudoTerminal terminal;
    const TempDir dir;
    WriteFile(dir.path("plain"), "content");
    const Outcome outcome = RunCli({"scramble", "--kind", "simple-om", dir.path("plain"), "-"}, std::string(),
                                   {{STDOUT_FILENO, terminal.slavePath(), O_RDWR | O_NOCTTY}});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(Contains(outcome.err, "la sortie standard est un terminal")) << outcome.err;
}

// The terminal opened without O_NOCTTY in the child's new session becomes its controlling one.
std::vector<Redirect> ControllingTerminal(const PseudoTerminal& terminal)
{
    return {{3, terminal.slavePath(), O_RDWR}};
}

const std::string Key = "abc";

struct PromptRow
{
    std::string name;
    JobDirection direction;
    std::vector<std::pair<std::string, std::string>> script; // what to wait for, then what to type
    int exitCode;
    std::string says; // part of standard error when the job does not run

    friend void PrintTo(const PromptRow& row, std::ostream* os) { *os << row.name; }
};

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
    const std::string source = scramble ? plain : Oracle(ScrambleKind::KeyedOM, JobDirection::Scramble, Key, plain);
    WriteFile(dir.path("source"), source);
    Child child({scramble ? "scramble" : "unscramble", "--kind", "keyed-om", dir.path("source"), dir.path("out")},
                ControllingTerminal(terminal));
    for (const auto& [prompt, keys] : row.script) {
        ASSERT_TRUE(terminal.waitFor(prompt)) << "terminal shows: " << terminal.shown();
        terminal.type(keys);
    }
    const Outcome outcome = child.finish();
    terminal.drain();
    EXPECT_EQ(outcome.exitCode, row.exitCode) << outcome.err;
    if (row.exitCode == 0) {
        const std::string expected =
            scramble ? Oracle(ScrambleKind::KeyedOM, JobDirection::Scramble, Key, plain) : plain;
        EXPECT_TRUE(SameBytes(ReadFile(dir.path("out")), expected));
    } else {
        EXPECT_TRUE(Contains(outcome.err, row.says)) << outcome.err;
        EXPECT_FALSE(Exists(dir.path("out")));
    }
    EXPECT_FALSE(Contains(terminal.shown(), "ab")) << "typed key shown: " << terminal.shown();
    EXPECT_TRUE(terminal.echoOn());
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliKeyPrompt,
    ::testing::Values(PromptRow{"ScrambleKeyTypedTwice",
                                JobDirection::Scramble,
                                {{"Clef : ", Key + "\n"}, {"Confirmez la clef : ", Key + "\n"}},
                                0,
                                ""},
                      PromptRow{"UnscrambleAsksOnce", JobDirection::Unscramble, {{"Clef : ", Key + "\n"}}, 0, ""},
                      PromptRow{"KeysDiffer",
                                JobDirection::Scramble,
                                {{"Clef : ", Key + "\n"}, {"Confirmez la clef : ", "abd\n"}},
                                1,
                                "Les deux clefs ne sont pas identiques !"},
                      PromptRow{"CtrlCAtTheFirstPrompt", JobDirection::Scramble, {{"Clef : ", "\x03"}}, 130, ""},
                      PromptRow{"CtrlCAtTheConfirmation",
                                JobDirection::Scramble,
                                {{"Clef : ", Key + "\n"}, {"Confirmez la clef : ", "\x03"}},
                                130,
                                ""}),
    RowName());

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
    const std::string plain = RandomBytes(3 * 1024 * 1024 + 5, 11);
    WriteFile(dir.path("plain"), plain);
    std::vector<std::string> arguments = {"scramble", "--kind", "simple-om", dir.path("plain"), dir.path("out")};
    if (GetParam().quiet) {
        arguments.push_back("--quiet");
    }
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
    ASSERT_NE(full, std::string::npos) << shown;
    ASSERT_NE(success, std::string::npos) << shown;
    // The last drawing is blanked out and the cursor brought back before the text is written.
    const std::size_t lineStart = shown.rfind('\r', full);
    const std::size_t width = shown.find_first_of('\r', full) - lineStart - 1;
    EXPECT_EQ(shown.substr(success - width - 2, width + 2), "\r" + std::string(width, ' ') + "\r") << shown;
    EXPECT_EQ(shown.substr(0, 6), "\r  0 %") << "the first drawing shows nothing done yet";
}

INSTANTIATE_TEST_SUITE_P(Table, CliProgressOnTerminal,
                         ::testing::Values(ProgressRow{"Shown", false}, ProgressRow{"Quiet", true}), RowName());

} // namespace
} // namespace vortan::clitest
