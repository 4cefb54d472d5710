// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "KindByte.h"

#include <cassert>
#include <chrono>

namespace vortan {

// Draws and checks the byte that tells the two CS kinds apart. Both functions split the range at
// KindByteBoundary, so a byte drawn for one kind passes the check for that kind only.
std::uint8_t MakeKindByte(ScrambleKind kind, std::mt19937& generator)
{
    assert(IsCsKind(kind));
    std::uniform_int_distribution<int> range = kind == ScrambleKind::SimpleCS
                                                   ? std::uniform_int_distribution<int>(KindByteBoundary, 253)
                                                   : std::uniform_int_distribution<int>(0, KindByteBoundary - 1);
    return static_cast<std::uint8_t>(range(generator));
}

bool CheckKindByte(ScrambleKind kind, std::uint8_t byte)
{
    assert(IsCsKind(kind));
    return kind == ScrambleKind::SimpleCS ? byte >= KindByteBoundary : byte < KindByteBoundary;
}

std::mt19937 GeneratorSeededFromTimeOfDay()
{
    using namespace std::chrono;
    const auto sinceEpoch = system_clock::now().time_since_epoch();
    const auto ofDay = duration_cast<nanoseconds>(sinceEpoch) % duration_cast<nanoseconds>(hours(24));
    // A day in nanoseconds, 86,400,000,000,000, needs more than the seed's 32 bits, so the upper
    // bits are folded into the lower ones.
    return std::mt19937(static_cast<std::mt19937::result_type>(ofDay.count() ^ (ofDay.count() >> 32)));
}

} // namespace vortan
