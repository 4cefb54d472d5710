// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace vortan::tunegen {

// The program's background tune, "Vortan": D minor, 116 beats a minute, twenty bars of four beats
// (about 41 seconds). Two bars of swirling arpeggio open it, the melody enters on the third, and
// the last two bars sit on the dominant and climb back to the opening chord, so it loops cleanly.
std::vector<std::uint8_t> VortanTune();

// Three quarter notes at 120 beats a minute (one and a half seconds), for the music tests.
std::vector<std::uint8_t> ShortTune();

} // namespace vortan::tunegen
