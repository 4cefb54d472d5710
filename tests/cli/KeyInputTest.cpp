// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/KeyInput.h"

#include "CliHarness.h"

#include <gtest/gtest.h>

namespace vortan::cli {
namespace {

using clitest::RowName;

// Takes a string rather than a char because one accented letter is two bytes in UTF-8: Repeat("é",
// 2500) gives 5000 bytes that still count as 2500 characters. A count of 0 gives an empty string.
std::string Repeat(const std::string& piece, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

// A key file's content and what reading it gives: the key bytes, or part of the refusal.
struct KeyFileRow
{
    std::string name;
    std::string content;
    // The key in Windows-1252, one byte per character, whatever its length in the UTF-8 file. It
    // is not compared when a refusal is expected.
    std::string bytes;
    std::string refusal; // empty: the key is accepted

    friend void PrintTo(const KeyFileRow& row, std::ostream* os) { *os << row.name; }
};

class CliKeyFile : public ::testing::TestWithParam<KeyFileRow>
{
};

TEST_P(CliKeyFile, ReadsAsExpected)
{
    const clitest::TempDir dir;
    const std::string path = dir.path("key");
    clitest::WriteFile(path, GetParam().content);
    const KeyResult key = ReadKeyFile(path);
    // The refusal text picks the branch, so a row that expects an error must give one. The "Empty"
    // row leaves both fields empty and therefore expects a ready key of zero bytes.
    if (GetParam().refusal.empty()) {
        ASSERT_EQ(key.status, KeyResult::Status::Ready) << key.message;
        EXPECT_EQ(key.bytes, GetParam().bytes);
    } else {
        ASSERT_EQ(key.status, KeyResult::Status::Refused);
        EXPECT_NE(key.message.find(GetParam().refusal), std::string::npos) << key.message;
    }
}

// LongestKey puts the limit to the test from below: 5000 bytes of "é" plus CR LF are 2500
// characters once the line break is dropped, so the key is accepted, and one more "é" is refused.
// In ByteOrderMark the literal is cut in two because a hex escape takes in every hex digit after
// it: "\xBFabc" would be read as one oversized escape.
INSTANTIATE_TEST_SUITE_P(
    Table, CliKeyFile,
    ::testing::Values(KeyFileRow{"WithoutLineBreak", "abc", "abc", ""},
                      KeyFileRow{"FinalNewlineDropped", "abc\n", "abc", ""},
                      KeyFileRow{"FinalCrLfDropped", "abc\r\n", "abc", ""},
                      KeyFileRow{"OnlyOneNewlineDropped", "abc\n\n", "abc\n", ""},
                      KeyFileRow{"OnlyOneCrLfDropped", "abc\r\n\r\n", "abc\r\n", ""},
                      KeyFileRow{"LoneCarriageReturnKept", "abc\r", "abc\r", ""},
                      KeyFileRow{"InnerLineBreakKept", "a\nb\n", "a\nb", ""}, KeyFileRow{"Empty", "", "", ""},
                      KeyFileRow{"LatinLetters", "clé ÿ", "cl\xE9 \xFF", ""},
                      KeyFileRow{"CharactersOf0x80To0x9F", "€œŸ", "\x80\x9C\x9F", ""},
                      KeyFileRow{"LongestKey", Repeat("é", 2500) + "\r\n", Repeat("\xE9", 2500), ""},
                      KeyFileRow{"OneCharacterTooMany", Repeat("x", 2501), "", "2501 caractères, 2500 au maximum"},
                      KeyFileRow{"AccentsCountAsOneCharacter", Repeat("é", 2501), "", "2501 caractères"},
                      KeyFileRow{"FarTooLong", Repeat("x", 50000), "", "plus de 2500 caractères"},
                      KeyFileRow{"CharacterOutsideWindows1252", "ab☃c", "", "« ☃ » (U+2603)"},
                      KeyFileRow{"UndefinedByteOfWindows1252", "a\xC2\x81", "", "U+0081,"},
                      KeyFileRow{"ByteOrderMark",
                                 "\xEF\xBB\xBF"
                                 "abc",
                                 "", "U+FEFF"},
                      KeyFileRow{"TwoBytesOutsideWindows1252", "o\xC5\x91", "", "« \xC5\x91 » (U+0151)"},
                      KeyFileRow{"FourBytesOutsideWindows1252", "a\xF0\x9F\x98\x80", "",
                                 "« \xF0\x9F\x98\x80 » (U+1F600)"},
                      KeyFileRow{"NotUtf8", "ab\xFF", "", "UTF-8 valide (octet 0xFF)"},
                      KeyFileRow{"OverlongForm", "a\xC0\xAF", "", "UTF-8 valide (octet 0xC0)"},
                      KeyFileRow{"Surrogate", "a\xED\xA0\x80", "", "UTF-8 valide (octet 0xED)"},
                      KeyFileRow{"CutShortAtTheEnd", "ab\xE2\x82", "", "UTF-8 valide (octet 0xE2)"}),
    RowName());

// A file that cannot be opened is reported as Refused too, with its name and the cause in the
// message, so a caller has a single failure status to handle here.
TEST(CliKeyFileMissing, NamesTheFile)
{
    const clitest::TempDir dir;
    const KeyResult key = ReadKeyFile(dir.path("absent"));
    ASSERT_EQ(key.status, KeyResult::Status::Refused);
    EXPECT_NE(key.message.find("absent » : fichier ou dossier introuvable"), std::string::npos) << key.message;
}

} // namespace
} // namespace vortan::cli
