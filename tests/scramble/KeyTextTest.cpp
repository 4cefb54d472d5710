#include "scramble/KeyText.h"

#include "RowName.h"

#include <gtest/gtest.h>

namespace vortan {
namespace {

struct KeyTextCase
{
    const char* name;
    std::string utf8;
    std::optional<std::string> bytes;
};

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

TEST(KeyTextTest, NamesTheFirstCharacterThatCannotBeKept)
{
    EXPECT_EQ(FirstUnconvertibleCharacter("clé漢字"), "漢");
    EXPECT_EQ(FirstUnconvertibleCharacter("été €"), "");
}

} // namespace
} // namespace vortan
