// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace vortan {

// The four kinds of scrambled file. CS kinds start with a kind byte; OM kinds are exactly as long
// as the plain file.
enum class ScrambleKind
{
    SimpleCS,
    SimpleOM,
    KeyedCS,
    KeyedOM,
};

enum class JobDirection
{
    Scramble,
    Unscramble,
};

constexpr bool IsCsKind(ScrambleKind kind)
{
    return kind == ScrambleKind::SimpleCS || kind == ScrambleKind::KeyedCS;
}

constexpr bool IsKeyedKind(ScrambleKind kind)
{
    return kind == ScrambleKind::KeyedCS || kind == ScrambleKind::KeyedOM;
}

// Fixed for all time: every stored file depends on these values.
constexpr std::size_t ScrambleBlockSize = 2048;
constexpr std::uint8_t SimpleCSMask = 0xA7;
constexpr std::uint8_t SimpleOMAddend = 0x3B;
constexpr int KeyedOMc2 = 0x1F;
constexpr int KeyedOMc8 = 0x6D;
constexpr int KeyedOMc13 = 0xC4;
constexpr int KeyedOMc15 = 0x52;

// Key length limits of the dialogs, in characters (one byte each).
constexpr std::size_t MaxKeyLength = 2500;
constexpr std::size_t MinScrambleKeyLength = 3;
constexpr std::size_t MinUnscrambleKeyLength = 1;

} // namespace vortan
