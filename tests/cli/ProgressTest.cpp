// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Progress.h"

#include "CliHarness.h"
#include "cli/ConsoleUi.h"

#include <gtest/gtest.h>

namespace vortan::cli {
namespace {

using clitest::RowName;

constexpr std::int64_t MiB = 1024 * 1024;
// A negative total means that the size is not known, as opposed to 0, which is an empty file shown
// as 100 %.
constexpr std::int64_t UnknownSize = -1;

struct ProgressRow
{
    std::string name;
    std::int64_t done;
    std::int64_t total;
    double seconds;
    // The terminal's width; 0 means unknown, and the line must then stay under 80.
    std::size_t columns;
    std::vector<std::string> shows;
    std::vector<std::string> hides;

    friend void PrintTo(const ProgressRow& row, std::ostream* os) { *os << row.name; }
};

class CliProgressLine : public ::testing::TestWithParam<ProgressRow>
{
};

TEST_P(CliProgressLine, ShowsWhatIsKnownWithinTheWidth)
{
    const ProgressRow& row = GetParam();
    const std::string line = FormatProgress(row.done, row.total, row.seconds, row.columns);
    for (const std::string& text : row.shows) {
        EXPECT_NE(line.find(text), std::string::npos) << "« " << text << " » missing from « " << line << " »";
    }
    for (const std::string& text : row.hides) {
        EXPECT_EQ(line.find(text), std::string::npos) << "« " << text << " » in « " << line << " »";
    }
    // The line must be shorter than the width, not equal to it, since a terminal may wrap once its
    // last column is filled. The size is in bytes. Line breaks are excluded below for the same
    // reason: the text has to stay on one row.
    EXPECT_LT(line.size(), row.columns == 0 ? 80u : row.columns);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
}

// Halfway works out as 50 MiB in 5 s, so 10,0 Mo/s, and the 50 MiB left take 5 s more. In
// HoursLeft 3600 MiB remain at 1 MiB/s, hence 1:00:00. With no time elapsed, rate and time left
// are shown as dashes.
INSTANTIATE_TEST_SUITE_P(
    Table, CliProgressLine,
    ::testing::Values(
        ProgressRow{"Halfway", 50 * MiB, 100 * MiB, 5.0, 80, {" 50 %", "10,0 Mo/s", "reste 0:05", "[###"}, {}},
        ProgressRow{"BarFillsWithProgress", 100 * MiB, 100 * MiB, 4.0, 80, {"100 %", "reste 0:00"}, {"-]"}},
        ProgressRow{"UnknownSize", 16 * MiB, UnknownSize, 2.0, 80, {"16,0 Mo", "8,0 Mo/s"}, {"%", "reste", "["}},
        ProgressRow{"RateUnknownAtStart", 0, 100 * MiB, 0.0, 80, {"  0 %", "-- Mo/s", "reste --:--"}, {}},
        ProgressRow{"EmptyFile", 0, 0, 0.0, 80, {"100 %"}, {}},
        ProgressRow{"HoursLeft", 1 * MiB, 3601 * MiB, 1.0, 80, {"reste 1:00:00"}, {}},
        ProgressRow{"NarrowTerminalDropsTheBar", 50 * MiB, 100 * MiB, 5.0, 40, {" 50 %", "reste 0:05"}, {"["}},
        ProgressRow{"TinyTerminal", 50 * MiB, 100 * MiB, 5.0, 10, {" 50 %"}, {}},
        ProgressRow{"UnknownWidth", 50 * MiB, 100 * MiB, 5.0, 0, {"["}, {}},
        ProgressRow{"WideTerminalCapsTheBar", 50 * MiB, 100 * MiB, 5.0, 300, {"[###############---------------]"}, {}}),
    RowName());

TEST(CliProgressDuration, MinutesThenHours)
{
    // 754 s is 12 × 60 + 34, and 3723 s is 3600 + 2 × 60 + 3. A hundred hours no longer gets
    // figures but the dashes of an unknown time.
    EXPECT_EQ(Duration(5), "0:05");
    EXPECT_EQ(Duration(754), "12:34");
    EXPECT_EQ(Duration(3723), "1:02:03");
    EXPECT_EQ(Duration(100 * 3600), "--:--");
}

// The whole answer has to match once case and surrounding blanks are set aside, so "ok" and "oo"
// do not pass by beginning with "o". An empty answer counts as no.
TEST(CliAnswer, OnlyYesWordsAreYes)
{
    for (const char* yes : {"o", "O", "oui", " Oui\t", "y", "YES"}) {
        EXPECT_TRUE(IsYes(yes)) << yes;
    }
    for (const char* no : {"", "n", "non", "ok", "oo", "o n"}) {
        EXPECT_FALSE(IsYes(no)) << no;
    }
}

} // namespace
} // namespace vortan::cli
