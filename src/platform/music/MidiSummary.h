#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vortan::platform {

// What the music device needs to know about a standard MIDI file before FluidSynth plays it.
struct MidiSummary
{
    int format = 0;
    int trackCount = 0;
    int ticksPerQuarter = 0;
    long length = 0;                // tick of the last event (an end of track counts), over all tracks
    double seconds = 0.0;           // playing time up to `length` at the file's tempos
    std::uint16_t noteChannels = 0; // bit n set: channel n + 1 sounds at least one note
};

// Nothing when the bytes are not a complete standard MIDI file with a tick-based time division.
std::optional<MidiSummary> ReadMidiSummary(const std::vector<std::uint8_t>& bytes);

} // namespace vortan::platform
