// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Options.h"

#include "CliHarness.h"

#include <gtest/gtest.h>

namespace vortan::cli {
namespace {

using clitest::RowName;

struct GoodRow
{
    std::string name;
    std::vector<std::string> arguments;
    // Filled by position: command, kind, key file, force, quiet, source, destination. The two
    // flags are neighbours of the same type, so swapping them in a row or in Options still
    // compiles and changes what the row expects.
    Options expected;

    friend void PrintTo(const GoodRow& row, std::ostream* os) { *os << row.name; }
};

class CliOptionsAccepted : public ::testing::TestWithParam<GoodRow>
{
};

TEST_P(CliOptionsAccepted, GivesTheseOptions)
{
    const ParseResult result = ParseArguments(GetParam().arguments);
    const auto* options = std::get_if<Options>(&result);
    // The text after << is evaluated only when the assertion fails. That matters here, because
    // std::get<UsageError> throws when the variant holds Options. The assertion also ends the test
    // before the null pointer could be used below.
    ASSERT_NE(options, nullptr) << std::get<UsageError>(result).text;
    const Options& expected = GetParam().expected;
    EXPECT_EQ(options->command, expected.command);
    // Help and version requests carry no operands or kind, so their other fields are left out of
    // the comparison and a row needs to set the command alone.
    if (expected.command == Command::Scramble || expected.command == Command::Unscramble) {
        EXPECT_EQ(options->kind, expected.kind);
        EXPECT_EQ(options->keyFile, expected.keyFile);
        EXPECT_EQ(options->force, expected.force);
        EXPECT_EQ(options->quiet, expected.quiet);
        EXPECT_EQ(options->source, expected.source);
        EXPECT_EQ(options->destination, expected.destination);
    }
}

constexpr auto Scramble = Command::Scramble;
constexpr auto Unscramble = Command::Unscramble;
// Stands for an absent --key-file, which differs from "-", the value that names standard input.
const std::optional<std::string> NoKeyFile;

// Leaves the remaining fields at their defaults. This is enough because the test compares them
// just for the two scrambling commands.
Options OnlyCommand(Command command)
{
    Options options;
    options.command = command;
    return options;
}

// The rows fix how words are sorted into options and operands. Options may stand before, between
// or after the operands, and a value may follow "=" or be the next word. A single "-" is an
// operand or a value, not an option. After "--" each word is an operand: "-- --force -x" gives
// source "--force" and destination "-x" with force still false. Help is the exception to reading
// from left to right: "--bogus" comes first in its row, yet the later "--help" decides the result,
// unless "--" stands before it.
INSTANTIATE_TEST_SUITE_P(
    Table, CliOptionsAccepted,
    ::testing::Values(GoodRow{"OptionsFirst",
                              {"scramble", "--kind", "simple-cs", "a", "b"},
                              {Scramble, ScrambleKind::SimpleCS, NoKeyFile, false, false, "a", "b"}},
                      GoodRow{"OptionsLast",
                              {"scramble", "a", "b", "--kind", "simple-om", "--force"},
                              {Scramble, ScrambleKind::SimpleOM, NoKeyFile, true, false, "a", "b"}},
                      GoodRow{"OptionsBetweenOperandsWithEquals",
                              {"unscramble", "a", "--kind=keyed-cs", "b", "--key-file=k", "--quiet"},
                              {Unscramble, ScrambleKind::KeyedCS, "k", false, true, "a", "b"}},
                      GoodRow{"KeyFileAsNextWord",
                              {"unscramble", "--key-file", "my key", "--kind", "keyed-om", "a", "b"},
                              {Unscramble, ScrambleKind::KeyedOM, "my key", false, false, "a", "b"}},
                      GoodRow{"KeyFileOnStandardInput",
                              {"scramble", "--kind", "keyed-om", "--key-file", "-", "a", "-"},
                              {Scramble, ScrambleKind::KeyedOM, "-", false, false, "a", "-"}},
                      GoodRow{"StreamsAsOperands",
                              {"scramble", "--kind", "simple-cs", "-", "-"},
                              {Scramble, ScrambleKind::SimpleCS, NoKeyFile, false, false, "-", "-"}},
                      GoodRow{"DoubleDashEndsOptions",
                              {"scramble", "--kind", "simple-cs", "--", "--force", "-x"},
                              {Scramble, ScrambleKind::SimpleCS, NoKeyFile, false, false, "--force", "-x"}},
                      GoodRow{"HelpAfterDoubleDashIsAFileName",
                              {"scramble", "--kind", "simple-cs", "--", "--help", "b"},
                              {Scramble, ScrambleKind::SimpleCS, NoKeyFile, false, false, "--help", "b"}},
                      GoodRow{"LongHelp", {"--help"}, OnlyCommand(Command::Help)},
                      GoodRow{"ShortHelp", {"-h"}, OnlyCommand(Command::Help)},
                      GoodRow{"HelpCommand", {"help"}, OnlyCommand(Command::Help)},
                      GoodRow{"HelpWinsOverMistakes", {"scramble", "--bogus", "--help"}, OnlyCommand(Command::Help)},
                      GoodRow{"Version", {"--version"}, OnlyCommand(Command::Version)}),
    RowName());

struct BadRow
{
    std::string name;
    std::vector<std::string> arguments;
    // Matched as a substring, so the rest of the sentence can be reworded without touching the
    // table. It must still be specific enough to tell this mistake from the others.
    std::string says; // part of the usage error's text

    friend void PrintTo(const BadRow& row, std::ostream* os) { *os << row.name; }
};

class CliOptionsRefused : public ::testing::TestWithParam<BadRow>
{
};

TEST_P(CliOptionsRefused, WithThisReason)
{
    const ParseResult result = ParseArguments(GetParam().arguments);
    const auto* error = std::get_if<UsageError>(&result);
    // A null pointer means the arguments were accepted. The assertion stops here because the next
    // line reads through the pointer.
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->text.find(GetParam().says), std::string::npos) << error->text;
}

// Some rows also settle which mistake is named first. "brouille a b" has no --kind either, but the
// unknown command is what gets reported. An option in first place counts as a missing command,
// even when a valid command follows it. An empty value, as in "--kind=", gives the same message as
// no value at all. The last two rows are well-formed options that clash: a key file with a kind
// that takes no key, and one standard input asked to supply both the key and the source.
INSTANTIATE_TEST_SUITE_P(
    Table, CliOptionsRefused,
    ::testing::Values(
        BadRow{"NoArguments", {}, "commande manquante"},
        BadRow{"UnknownCommand", {"brouille", "a", "b"}, "commande inconnue « brouille »"},
        BadRow{"OptionBeforeCommand", {"--kind", "simple-cs", "scramble", "a", "b"}, "commande manquante"},
        BadRow{"UnknownOption", {"scramble", "--kind", "simple-cs", "--verbose", "a", "b"}, "« --verbose »"},
        BadRow{"UnknownShortOption", {"scramble", "--kind", "simple-cs", "-f", "a", "b"}, "« -f »"},
        BadRow{"FlagWithValue", {"scramble", "--kind", "simple-cs", "--force=yes", "a", "b"}, "« --force=yes »"},
        BadRow{"KindMissing", {"scramble", "a", "b"}, "--kind TYPE est obligatoire"},
        BadRow{"KindWithoutValue", {"scramble", "a", "b", "--kind"}, "--kind demande un TYPE"},
        BadRow{"UnknownKind", {"scramble", "--kind", "keyed", "a", "b"}, "TYPE inconnu « keyed »"},
        BadRow{"KindCaseMatters", {"scramble", "--kind=Simple-CS", "a", "b"}, "TYPE inconnu « Simple-CS »"},
        BadRow{"EmptyKind", {"scramble", "--kind=", "a", "b"}, "--kind demande un TYPE"},
        BadRow{"NoOperands", {"scramble", "--kind", "simple-cs"}, "SOURCE et DESTINATION manquent"},
        BadRow{"DestinationMissing", {"scramble", "--kind", "simple-cs", "a"}, "DESTINATION manque"},
        BadRow{"ThreeOperands", {"scramble", "--kind", "simple-cs", "a", "b", "c"}, "en trop « c »"},
        BadRow{"KeyFileWithoutValue", {"scramble", "--kind", "keyed-cs", "a", "b", "--key-file"}, "--key-file demande"},
        BadRow{"KeyFileEmptyName", {"scramble", "--kind", "keyed-cs", "--key-file=", "a", "b"}, "--key-file demande"},
        BadRow{"KeyFileWithKeylessKind",
               {"scramble", "--kind", "simple-om", "--key-file", "k", "a", "b"},
               "--key-file ne sert qu'aux types à clef"},
        BadRow{"KeyAndSourceBothOnStandardInput",
               {"unscramble", "--kind", "keyed-om", "--key-file", "-", "-", "b"},
               "entrée standard"}),
    RowName());

} // namespace
} // namespace vortan::cli
