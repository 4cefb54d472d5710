// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scramble/KeyText.h"

#include "RowName.h"

#include <gtest/gtest.h>

namespace vortan {
namespace {

// Runs tables of rows through the conversion of UTF-8 text to key bytes and through the decoder of
// single UTF-8 characters. A row holds an input and the exact result wanted; googletest hands it
// to the fixture as its parameter, and one TEST_P body per table does the comparing. A refusal is
// an expected result like the others, written as std::nullopt. Rows share no state, so their order
// does not matter.
struct KeyTextCase
{
    const char* name;
    std::string utf8;
    // Nothing means that the text is refused as a whole. An empty string is a different result,
    // and the right one for empty text.
    std::optional<std::string> bytes;
};

// googletest finds this function through the namespace of KeyTextCase, so it has to stay in that
// namespace; otherwise a failure would show the row's raw memory instead of its name.
void PrintTo(const KeyTextCase& row, std::ostream* out)
{
    *out << row.name;
}

class KeyTextTest : public ::testing::TestWithParam<KeyTextCase>
{
};

TEST_P(KeyTextTest, GivesWindows1252BytesOrRefuses)
{
    EXPECT_EQ(KeyBytesFromUtf8(GetParam().utf8), GetParam().bytes);
}

// Windows-1252 has printable characters between 0x80 and 0x9F where Latin-1 has control codes, so
// € becomes 0x80, while U+0081 (C2 81) has no byte and is refused. One bad character refuses the
// whole text: "clé漢" gives nothing, not "clé". The row with a NUL passes the length 4, because a
// string built from the bare literal would end after "a".
INSTANTIATE_TEST_SUITE_P(
    Characters, KeyTextTest,
    ::testing::Values(
        KeyTextCase{"ascii", "Clef 42!", std::string("Clef 42!")}, KeyTextCase{"e_acute", "é", std::string("\xE9")},
        KeyTextCase{"oe_ligature", "œuf", std::string("\x9Cuf")}, KeyTextCase{"euro", "€", std::string("\x80")},
        KeyTextCase{"y_diaeresis_capital", "Ÿ", std::string("\x9F")},
        KeyTextCase{"latin1_top", "ÿ", std::string("\xFF")},
        KeyTextCase{"nul_and_tab", std::string("a\0\tb", 4), std::string("a\0\tb", 4)},
        KeyTextCase{"empty", "", std::string()}, KeyTextCase{"cjk", "clé漢", std::nullopt},
        KeyTextCase{"undefined_0x81", "\xC2\x81", std::nullopt},
        KeyTextCase{"truncated_sequence", "ab\xC3", std::nullopt},
        KeyTextCase{"overlong_slash", "\xC0\xAF", std::nullopt}, KeyTextCase{"surrogate", "\xED\xA0\x80", std::nullopt},
        KeyTextCase{"lone_continuation", "\x80", std::nullopt}),
    test::RowName());

// Decoding at `start` of `text`: the character and where the next one starts, or nothing with the
// position left at `start`.
struct DecodeCase
{
    const char* name;
    std::string text;
    std::size_t start;
    std::optional<char32_t> codePoint;
    std::size_t next;
};

void PrintTo(const DecodeCase& row, std::ostream* out)
{
    *out << row.name;
}

class DecodeUtf8Test : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(DecodeUtf8Test, DecodesOneCharacterOrNone)
{
    // DecodeUtf8 moves the position it is given, so it gets a copy and not the row's own const
    // value.
    std::size_t pos = GetParam().start;
    EXPECT_EQ(DecodeUtf8(GetParam().text, pos), GetParam().codePoint);
    // Checked after a refusal too. From 1 in "a\xC3\xA9" the position ends at 3; from 1 in "a\xC3"
    // it has to stay at 1.
    EXPECT_EQ(pos, GetParam().next);
}

// Accepted and refused rows meet at the borders. C2 80 is 0x80, the lowest value that needs two
// bytes; C0 AF would be 0x2F, which fits in one byte, so it is refused as overlong. F4 8F BF BF is
// 0x10FFFF, and F4 90 80 80 would be 0x110000, past the end of Unicode. The NUL row expects a
// character of value 0, not nothing.
INSTANTIATE_TEST_SUITE_P(Sequences, DecodeUtf8Test,
                         ::testing::Values(DecodeCase{"ascii", "Ab", 0, U'A', 1},
                                           DecodeCase{"nul", std::string(1, '\0'), 0, U'\0', 1},
                                           DecodeCase{"two_bytes_after_ascii", "a\xC3\xA9", 1, U'\xE9', 3},
                                           DecodeCase{"smallest_two_bytes", "\xC2\x80", 0, 0x80, 2},
                                           DecodeCase{"three_bytes", "\xE2\x82\xAC!", 0, 0x20AC, 3},
                                           DecodeCase{"last_before_surrogates", "\xED\x9F\xBF", 0, 0xD7FF, 3},
                                           DecodeCase{"first_after_surrogates", "\xEE\x80\x80", 0, 0xE000, 3},
                                           DecodeCase{"byte_order_mark", "\xEF\xBB\xBF", 0, 0xFEFF, 3},
                                           DecodeCase{"four_bytes", "\xF0\x9F\x98\x80", 0, 0x1F600, 4},
                                           DecodeCase{"largest", "\xF4\x8F\xBF\xBF", 0, 0x10FFFF, 4},
                                           DecodeCase{"at_the_end", "ab", 2, std::nullopt, 2},
                                           DecodeCase{"lone_continuation", "a\x80", 1, std::nullopt, 1},
                                           DecodeCase{"five_byte_lead", "\xF8\x88\x80\x80\x80", 0, std::nullopt, 0},
                                           DecodeCase{"byte_FF", "\xFF", 0, std::nullopt, 0},
                                           DecodeCase{"overlong_two_bytes", "\xC0\xAF", 0, std::nullopt, 0},
                                           DecodeCase{"overlong_two_bytes_C1", "\xC1\xBF", 0, std::nullopt, 0},
                                           DecodeCase{"overlong_three_bytes", "\xE0\x80\xAF", 0, std::nullopt, 0},
                                           DecodeCase{"overlong_four_bytes", "\xF0\x80\x80\xAF", 0, std::nullopt, 0},
                                           DecodeCase{"first_surrogate", "\xED\xA0\x80", 0, std::nullopt, 0},
                                           DecodeCase{"last_surrogate", "\xED\xBF\xBF", 0, std::nullopt, 0},
                                           DecodeCase{"above_10FFFF", "\xF4\x90\x80\x80", 0, std::nullopt, 0},
                                           DecodeCase{"two_bytes_cut_short", "a\xC3", 1, std::nullopt, 1},
                                           DecodeCase{"three_bytes_cut_short", "\xE2\x82", 0, std::nullopt, 0},
                                           DecodeCase{"four_bytes_cut_short", "\xF0\x9F\x98", 0, std::nullopt, 0},
                                           DecodeCase{"ascii_instead_of_continuation", "\xC3\x41", 0, std::nullopt, 0},
                                           DecodeCase{"bad_second_continuation", "\xE2\x82\x28", 0, std::nullopt, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(KeyTextTest, NamesTheFirstCharacterThatCannotBeKept)
{
    // Two characters here have no Windows-1252 byte; the first comes back, as a whole UTF-8
    // sequence and not as a single byte.
    EXPECT_EQ(FirstUnconvertibleCharacter("clé漢字"), "漢");
    // Both é and € have a byte, so there is no character to name and the result is empty.
    EXPECT_EQ(FirstUnconvertibleCharacter("été €"), "");
}

} // namespace
} // namespace vortan
