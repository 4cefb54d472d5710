// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LiteralTransforms.h"

#include <algorithm>
#include <stdexcept>

namespace vortan::literal {

namespace {

// Applies the scrambling rules one byte at a time, with plain int arithmetic and no tables, as a
// reference for faster code. TransformBody cuts a job into blocks and passes one WalkState through
// them in order; TransformBlock transforms a block in place and moves that state on. Intermediate
// results may leave the byte range and are brought back by steps of 256, so -6 becomes 250 and 300
// becomes 44.
int Reduce(int value)
{
    while (value > 255) {
        value -= 256;
    }
    while (value < 0) {
        value += 256;
    }
    return value;
}

// Places count from 1. The cast keeps key bytes above 127 from turning negative, and at() throws
// for place 0 or a place past the end.
int KeyAt(const std::string& key, int place)
{
    return static_cast<unsigned char>(key.at(static_cast<std::size_t>(place - 1)));
}

} // namespace

// The state must come from the block before, and blocks must come in job order. For KeyedOM, only
// the last block may have an odd length: n starts again with each block but the toggle does not,
// and after an odd count the two would no longer match.
void TransformBlock(WalkState& state, ScrambleKind kind, JobDirection direction, const std::string& key,
                    std::uint8_t* block, std::size_t count)
{
    const bool scramble = direction == JobDirection::Scramble;
    const int length = static_cast<int>(key.size());
    for (std::size_t i = 0; i < count; ++i) {
        int x = block[i];
        switch (kind) {
        case ScrambleKind::SimpleCS:
            x ^= SimpleCSMask;
            break;
        case ScrambleKind::SimpleOM:
            x = scramble ? x + SimpleOMAddend : x - SimpleOMAddend;
            if (x > 255) {
                x -= 256;
            }
            if (x < 0) {
                x += 256;
            }
            break;
        case ScrambleKind::KeyedCS:
            // Without this branch a one-character key would meet both turning tests below, end
            // with step +1 and move on to place 2, which does not exist.
            if (length == 1) {
                x ^= KeyAt(key, 1); // the one-character key: the index stays at 1
                break;
            }
            if (state.bounceIndex != 0) {
                x ^= KeyAt(key, state.bounceIndex);
            }
            // The turn is decided after the place is used and before the move, so an end is used
            // once per pass: a key of 3 gives 1, 2, 3, 2, 1.
            if (state.bounceIndex == length) {
                state.bounceStep = -1;
            }
            if (state.bounceIndex == 1) {
                state.bounceStep = +1;
            }
            // With 256 or more characters the index goes from 255 to 0, never equals the length,
            // and so keeps counting upwards.
            state.bounceIndex = (state.bounceIndex + state.bounceStep + 256) % 256;
            break;
        case ScrambleKind::KeyedOM: {
            const int n = static_cast<int>(i) + 1;
            // Moves before use, unlike bounceIndex: between bytes it holds the place used last.
            state.cyclePosition = state.cyclePosition < length ? state.cyclePosition + 1 : 1;
            state.toggle = state.toggle == 0 ? 1 : 0;
            const int p = state.cyclePosition;
            const int t = state.toggle;
            const int k = KeyAt(key, p);
            // Packs four parities into a case number. For n = 1, p = 1, t = 1 and k = 10 that is 1
            // + 2 + 4 + 0 = 7. With even blocks, n is odd exactly when t is 1, so the bits 1 and 4
            // come together and only the eight cases below occur.
            const int selector = (n % 2 == 1 ? 1 : 0) + (p % 2 == 1 ? 2 : 0) + (t == 1 ? 4 : 0) + (k % 2 == 1 ? 8 : 0);
            int y = 0;
            switch (selector) {
            case 0:
                y = scramble ? x + k : x - k;
                break;
            case 2:
                y = scramble ? x - n + KeyedOMc2 : x + n - KeyedOMc2;
                break;
            case 5:
                y = scramble ? x + k + t : x - k - t;
                break;
            case 7:
                y = scramble ? x - k + 2 * n : x + k - 2 * n;
                break;
            case 8:
                y = scramble ? x + k - KeyedOMc8 : x - k + KeyedOMc8;
                break;
            case 10:
                y = scramble ? x - k - t - p : x + k + t + p;
                break;
            case 13:
                y = scramble ? x - k - KeyedOMc13 : x + k + KeyedOMc13;
                break;
            case 15:
                y = scramble ? x - k + t + p + n - KeyedOMc15 : x + k - t - p - n + KeyedOMc15;
                break;
            default:
                throw std::logic_error("KeyedOM case without a formula");
            }
            x = Reduce(y);
            break;
        }
        }
        block[i] = static_cast<std::uint8_t>(x);
    }
}

std::vector<std::uint8_t> TransformBody(ScrambleKind kind, JobDirection direction, const std::string& key,
                                        const std::vector<std::uint8_t>& body)
{
    std::vector<std::uint8_t> out = body;
    // Declared outside the loop so that the walk, the key position and the toggle continue from
    // block to block.
    WalkState state;
    for (std::size_t offset = 0; offset < out.size(); offset += ScrambleBlockSize) {
        TransformBlock(state, kind, direction, key, out.data() + offset,
                       std::min(ScrambleBlockSize, out.size() - offset));
    }
    return out;
}

} // namespace vortan::literal
