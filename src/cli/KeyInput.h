// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace vortan::cli {

struct KeyResult
{
    enum class Status
    {
        Ready,      // `bytes` holds the key (Windows-1252, one byte per character)
        Refused,    // `message` says why, in French
        Stopped,    // a stopping signal arrived while waiting for the key
        NoTerminal, // no key file and nowhere to ask
    };
    Status status = Status::Ready;
    std::string bytes;
    std::string message;
};

// `text` without one final line break (\n or \r\n), as a text editor leaves it; only one goes.
std::string_view WithoutFinalLineBreak(std::string_view text);

// The key bytes of UTF-8 text. Refused when the text is not UTF-8, holds a character that
// Windows-1252 lacks (the message names it), holds a NUL character, or is longer than MaxKeyLength characters. Too
// short is left to the dialogs' own check.
KeyResult KeyFromUtf8(std::string_view text);

// The key stored in the file at `path`, "-" for standard input.
KeyResult ReadKeyFile(const std::string& path);

// Asks on the terminal, without echo; twice when `confirm`, and both must match. End of input (Ctrl-D)
// at either prompt refuses: no key was given.
KeyResult AskKey(bool confirm);

} // namespace vortan::cli
