// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ScrambleKind.h"

#include <cstdint>
#include <random>

namespace vortan {

// The kind byte tells the two CS kinds apart: 0..126 KeyedCS, 127..255 SimpleCS.
constexpr std::uint8_t KindByteBoundary = 127;

// Draws the first byte of a new CS-kind file: SimpleCS 127..253, KeyedCS 0..126.
// Only for CS kinds.
std::uint8_t MakeKindByte(ScrambleKind kind, std::mt19937& generator);

// True when a CS-kind source's first byte fits the kind (254 and 255 pass as SimpleCS).
bool CheckKindByte(ScrambleKind kind, std::uint8_t byte);

// A generator seeded from the time of day, as every scrambling OK does before its job.
std::mt19937 GeneratorSeededFromTimeOfDay();

} // namespace vortan
