// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vortan::platform {

// One event of a track of a standard MIDI file.
struct MidiEvent
{
    long tick = 0; // from the start of its track
    // The running status resolved: a channel message's, 0xF0 or 0xF7 (system exclusive), 0xFF (meta).
    std::uint8_t status = 0;
    std::uint8_t metaType = 0; // of a meta event
    // A channel message's data bytes, or the payload of the others.
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Calls `visit` for every event of every track, in the file's order, up to each track's end of track;
// false when the bytes are not a complete standard MIDI file with a tick-based time division (the
// events seen up to the fault have been visited).
bool WalkMidiFile(const std::vector<std::uint8_t>& bytes, const std::function<void(const MidiEvent&)>& visit);

// The tick of the file's last event over all tracks (an end of track counts); nothing when
// WalkMidiFile refuses the bytes.
std::optional<long> MidiLength(const std::vector<std::uint8_t>& bytes);

} // namespace vortan::platform
