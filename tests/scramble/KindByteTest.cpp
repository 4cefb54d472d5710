// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scramble/KindByte.h"

#include "RowName.h"

#include <gtest/gtest.h>
#include <set>

namespace vortan {
namespace {

// Pins down how one byte tells the two CS kinds apart: 0 to 126 belongs to KeyedCS, 127 and up to
// SimpleCS. A table checks the borders of CheckKindByte, and a random test checks that
// MakeKindByte draws the full range meant for a kind and that CheckKindByte accepts each draw.
struct KindByteCase
{
    const char* name;
    ScrambleKind kind;
    // Has to lie within 0 to 255, since the test narrows it to std::uint8_t.
    int byte;
    bool fits;
};

void PrintTo(const KindByteCase& row, std::ostream* out)
{
    *out << row.name;
}

class CheckKindByteTest : public ::testing::TestWithParam<KindByteCase>
{
};

TEST_P(CheckKindByteTest, TellsTheTwoCsKindsApart)
{
    const KindByteCase& c = GetParam();
    EXPECT_EQ(CheckKindByte(c.kind, static_cast<std::uint8_t>(c.byte)), c.fits);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, CheckKindByteTest,
                         ::testing::Values(KindByteCase{"keyed_0", ScrambleKind::KeyedCS, 0, true},
                                           KindByteCase{"keyed_126", ScrambleKind::KeyedCS, 126, true},
                                           KindByteCase{"keyed_127", ScrambleKind::KeyedCS, 127, false},
                                           KindByteCase{"keyed_255", ScrambleKind::KeyedCS, 255, false},
                                           KindByteCase{"simple_0", ScrambleKind::SimpleCS, 0, false},
                                           KindByteCase{"simple_126", ScrambleKind::SimpleCS, 126, false},
                                           KindByteCase{"simple_127", ScrambleKind::SimpleCS, 127, true},
                                           KindByteCase{"simple_253", ScrambleKind::SimpleCS, 253, true},
                                           KindByteCase{"simple_254", ScrambleKind::SimpleCS, 254, true},
                                           KindByteCase{"simple_255", ScrambleKind::SimpleCS, 255, true}),
                         test::RowName());

TEST(MakeKindByteTest, DrawsEveryValueOfTheKindsRangeAndNothingElse)
{
    // The fixed seed makes a failure repeatable.
    std::mt19937 generator(12345);
    // The range drawn for SimpleCS ends at 253, although CheckKindByte also accepts 254 and 255.
    for (const auto& [kind, low, high] :
         {std::tuple{ScrambleKind::SimpleCS, 127, 253}, std::tuple{ScrambleKind::KeyedCS, 0, 126}}) {
        std::set<int> seen;
        for (int draw = 0; draw < 20000; ++draw) {
            const int byte = MakeKindByte(kind, generator);
            // ASSERT ends the test at the first bad draw instead of reporting thousands of them.
            ASSERT_GE(byte, low);
            ASSERT_LE(byte, high);
            ASSERT_TRUE(CheckKindByte(kind, static_cast<std::uint8_t>(byte)));
            seen.insert(byte);
        }
        // With the range checks above, a full count proves that no value was left out: 253 - 127 +
        // 1 = 127 different bytes for SimpleCS, and 126 - 0 + 1 = 127 for KeyedCS. With 20000 even
        // draws, missing one by chance is practically impossible.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(high - low + 1));
    }
}

} // namespace
} // namespace vortan
