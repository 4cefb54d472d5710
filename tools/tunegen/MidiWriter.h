// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vortan::tunegen {

// One track of a standard MIDI file, written from events placed at absolute ticks. Events at the
// same tick keep the order they were added in, except that note releases go before note starts so
// that a repeated note is never cut by its own release.
class MidiTrack
{
public:
    void name(const std::string& text);
    void tempo(std::uint32_t microsecondsPerQuarter);
    void timeSignature(int numerator, int denominatorPower);
    void program(int channel, int number);
    void control(int channel, int controller, int value, std::uint32_t tick = 0);
    void note(int channel, int key, int velocity, std::uint32_t start, std::uint32_t duration);
    // Every track ends at the same tick so that the piece loops on a bar line.
    void end(std::uint32_t tick) { m_end = tick; }

    std::vector<std::uint8_t> bytes() const;

private:
    struct Event
    {
        std::uint32_t tick = 0;
        int rank = 0; // order among events at the same tick
        std::size_t sequence = 0;
        std::vector<std::uint8_t> data;
    };

    void add(std::uint32_t tick, int rank, std::vector<std::uint8_t> data);

    std::vector<Event> m_events;
    std::uint32_t m_end = 0;
};

// A format 1 file: the first track carries the tempo and the metre, the others one instrument each.
std::vector<std::uint8_t> MidiFileBytes(int ticksPerQuarter, const std::vector<MidiTrack>& tracks);

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace vortan::tunegen
