// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyText.h"

#include <array>
#include <cstdint>

namespace vortan {

namespace {

// Code points of bytes 0x80..0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr std::array<char32_t, 32> HighControlRange = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& pos)
{
    if (pos >= text.size()) {
        return std::nullopt;
    }
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t extra = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        value = lead & 0x1F;
        // The smallest value that needs this length. C0 AF would give 0x2F, which fits in one
        // byte, so the check at the end refuses it.
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // pos + extra is the last byte of the sequence; checking it here keeps the loop's reads inside
    // the text.
    if (pos + extra >= text.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    pos += extra + 1;
    return value;
}

std::optional<unsigned char> Windows1252FromCodePoint(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<unsigned char>(codePoint);
    }
    // The index is the byte's distance from 0x80: U+20AC, at index 0, becomes 0x80. Code points
    // 0x80..0x9F themselves are not in the table and give nothing.
    for (std::size_t i = 0; i < HighControlRange.size(); ++i) {
        if (HighControlRange[i] != 0 && HighControlRange[i] == codePoint) {
            return static_cast<unsigned char>(0x80 + i);
        }
    }
    return std::nullopt;
}

std::optional<std::string> KeyBytesFromUtf8(std::string_view utf8)
{
    std::string bytes;
    // A character takes at least one byte of UTF-8 and gives one key byte, so the result is never
    // longer than the text.
    bytes.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::optional<char32_t> codePoint = DecodeUtf8(utf8, pos);
        if (!codePoint) {
            return std::nullopt;
        }
        const std::optional<unsigned char> byte = Windows1252FromCodePoint(*codePoint);
        if (!byte) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(*byte));
    }
    return bytes;
}

// Takes the same two steps per character as KeyBytesFromUtf8, and must go on doing so for the two
// to agree.
std::string FirstUnconvertibleCharacter(std::string_view utf8)
{
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t start = pos;
        const std::optional<char32_t> codePoint = DecodeUtf8(utf8, pos);
        if (!codePoint) {
            // A malformed sequence has no length to go by, so its first byte is returned alone,
            // which is not valid UTF-8 by itself.
            return std::string(utf8.substr(start, 1));
        }
        if (!Windows1252FromCodePoint(*codePoint)) {
            // DecodeUtf8 has moved pos past the character, so pos - start is its length in bytes.
            return std::string(utf8.substr(start, pos - start));
        }
    }
    return {};
}

} // namespace vortan
