// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A byte-by-byte transcription of the documented scrambling rules, kept deliberately naive and
// separate from the program's block loops, so that tests can check those against it.

#include "scramble/ScrambleKind.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vortan::literal {

struct WalkState
{
    int bounceIndex = 1; // kept in 0..255
    int bounceStep = 1;
    int cyclePosition = 0;
    int toggle = 0;
};

// Transforms one scramble block (at most 2048 bytes) in place, carrying `state` to the next block.
void TransformBlock(WalkState& state, ScrambleKind kind, JobDirection direction, const std::string& key,
                    std::uint8_t* block, std::size_t count);

// Transforms a whole body (a CS file without its kind byte) in full blocks of 2048 bytes.
std::vector<std::uint8_t> TransformBody(ScrambleKind kind, JobDirection direction, const std::string& key,
                                        const std::vector<std::uint8_t>& body);

} // namespace vortan::literal
