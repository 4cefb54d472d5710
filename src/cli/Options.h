// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scramble/ScrambleKind.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vortan::cli {

enum class Command
{
    Scramble,
    Unscramble,
    Help,
    Version,
};

struct Options
{
    Command command = Command::Help;
    ScrambleKind kind = ScrambleKind::SimpleCS;
    std::optional<std::string> keyFile; // "-": standard input
    bool force = false;
    bool quiet = false;
    std::string source;      // "-": standard input
    std::string destination; // "-": standard output
};

struct UsageError
{
    std::string text; // French, one sentence, without the program's name
};

using ParseResult = std::variant<Options, UsageError>;

// The command line without the program's name. Only what the words themselves show is checked;
// whether standard output is a terminal or a key can be asked is for the caller.
ParseResult ParseArguments(const std::vector<std::string>& arguments);

// The --help text, in French.
const char* HelpText();

} // namespace vortan::cli
