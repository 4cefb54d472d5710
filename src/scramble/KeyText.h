// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vortan {

// Key text becomes key bytes in Windows-1252, one byte per character, so that a key gives the
// same bytes whatever system it was typed on.

// The Windows-1252 byte of a Unicode character, or nothing when the code page cannot hold it.
std::optional<unsigned char> Windows1252FromCodePoint(char32_t codePoint);

// The character encoded at `pos` of `text`, moving `pos` past it; nothing, and `pos` unmoved, when
// no well-formed UTF-8 character starts there: a continuation or invalid lead byte, an overlong
// form, a surrogate, a code point above U+10FFFF, a sequence cut short, or `pos` at the end.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& pos);

// The key bytes of UTF-8 text; nothing when the text is not valid UTF-8 or holds a character
// that Windows-1252 cannot hold.
std::optional<std::string> KeyBytesFromUtf8(std::string_view utf8);

// The first character of `utf8` that makes KeyBytesFromUtf8 fail, as UTF-8 (for messages);
// empty when the text converts.
std::string FirstUnconvertibleCharacter(std::string_view utf8);

} // namespace vortan
