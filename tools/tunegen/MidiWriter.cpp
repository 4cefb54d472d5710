// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiWriter.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace vortan::tunegen {

namespace {

// Ranks of the events that share a tick.
constexpr int MetaRank = 0;
// Programs and controllers rank ahead of notes, so a note at tick 0 already sounds with its
// instrument and volume.
constexpr int SetupRank = 1;
constexpr int NoteOffRank = 2;
constexpr int NoteOnRank = 3;

// MIDI keeps the top bit for status bytes, so a value above 127 would be read as a command.
// Throwing stops a bad key or velocity before it corrupts the stream.
std::uint8_t DataByte(int value)
{
    if (value < 0 || value > 127) {
        throw std::out_of_range("MIDI data byte out of range");
    }
    return static_cast<std::uint8_t>(value);
}

// The low four bits of kind must be zero, as the channel goes there: 0x90 on channel 9 gives 0x99.
std::uint8_t StatusByte(int kind, int channel)
{
    if (channel < 0 || channel > 15) {
        throw std::out_of_range("MIDI channel out of range");
    }
    return static_cast<std::uint8_t>(kind | channel);
}

// Seven bits a byte, highest group first, with the top bit set on all but the last byte: 480 is 3
// * 128 + 96 and becomes 0x83 0x60.
void PutVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    // Five groups of seven bits hold any 32-bit value.
    std::uint8_t groups[5];
    int count = 0;
    // The body runs once even for zero, which must still produce one byte.
    do {
        groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1) {
        out.push_back(static_cast<std::uint8_t>(groups[--count] | 0x80));
    }
    out.push_back(groups[0]);
}

// Bits above the requested size are dropped silently. With size 3, 500000 becomes 07 A1 20.
void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int size)
{
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
    }
}

} // namespace

void MidiTrack::add(std::uint32_t tick, int rank, std::vector<std::uint8_t> data)
{
    // The number of events already held serves as the sequence, so no two events in a track
    // compare equal.
    m_events.push_back(Event{tick, rank, m_events.size(), std::move(data)});
}

void MidiTrack::name(const std::string& text)
{
    std::vector<std::uint8_t> data{0xFF, 0x03};
    // The length counts bytes, not characters: an accented letter in UTF-8 takes two.
    PutVariableLength(data, static_cast<std::uint32_t>(text.size()));
    data.insert(data.end(), text.begin(), text.end());
    add(0, MetaRank, std::move(data));
}

void MidiTrack::tempo(std::uint32_t microsecondsPerQuarter)
{
    std::vector<std::uint8_t> data{0xFF, 0x51, 0x03};
    PutBigEndian(data, microsecondsPerQuarter, 3);
    add(0, MetaRank, std::move(data));
}

void MidiTrack::timeSignature(int numerator, int denominatorPower)
{
    // 24 MIDI clocks per metronome click, 8 thirty-seconds per quarter.
    add(0, MetaRank, {0xFF, 0x58, 0x04, DataByte(numerator), DataByte(denominatorPower), 24, 8});
}

void MidiTrack::program(int channel, int number)
{
    add(0, SetupRank, {StatusByte(0xC0, channel), DataByte(number)});
}

void MidiTrack::control(int channel, int controller, int value, std::uint32_t tick)
{
    add(tick, SetupRank, {StatusByte(0xB0, channel), DataByte(controller), DataByte(value)});
}

void MidiTrack::note(int channel, int key, int velocity, std::uint32_t start, std::uint32_t duration)
{
    // With no duration the release would sort ahead of its own start and the note would hang; a
    // start with velocity 0 means a release in MIDI.
    if (duration == 0 || velocity <= 0) {
        throw std::invalid_argument("a note needs a duration and a velocity");
    }
    add(start, NoteOnRank, {StatusByte(0x90, channel), DataByte(key), DataByte(velocity)});
    add(start + duration, NoteOffRank, {StatusByte(0x80, channel), DataByte(key), 64});
}

std::vector<std::uint8_t> MidiTrack::bytes() const
{
    // Sorting a copy leaves the track unchanged, so it can be written again or extended.
    std::vector<Event> events = m_events;
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.tick != b.tick) {
            return a.tick < b.tick;
        }
        if (a.rank != b.rank) {
            return a.rank < b.rank;
        }
        return a.sequence < b.sequence;
    });
    // The last event has the highest tick, so this one test covers the whole track and keeps m_end
    // - now from wrapping below. A track with later events therefore needs end() first.
    if (!events.empty() && events.back().tick > m_end) {
        throw std::logic_error("an event lies after the end of its track");
    }

    std::vector<std::uint8_t> body;
    std::uint32_t now = 0;
    for (const Event& event : events) {
        // The file stores the distance from the previous event, not the absolute tick; events that
        // share a tick get 0.
        PutVariableLength(body, event.tick - now);
        body.insert(body.end(), event.data.begin(), event.data.end());
        now = event.tick;
    }
    // The end marker carries the remaining silence, which keeps the track's full length after its
    // last note.
    PutVariableLength(body, m_end - now);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});

    std::vector<std::uint8_t> chunk{'M', 'T', 'r', 'k'};
    // The size leaves out the eight bytes of tag and length, so the body has to be complete first.
    PutBigEndian(chunk, static_cast<std::uint32_t>(body.size()), 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

std::vector<std::uint8_t> MidiFileBytes(int ticksPerQuarter, const std::vector<MidiTrack>& tracks)
{
    std::vector<std::uint8_t> out{'M', 'T', 'h', 'd'};
    // Six bytes follow: format, track count and ticks per quarter, two bytes each.
    PutBigEndian(out, 6, 4);
    PutBigEndian(out, 1, 2);
    PutBigEndian(out, static_cast<std::uint32_t>(tracks.size()), 2);
    PutBigEndian(out, static_cast<std::uint32_t>(ticksPerQuarter), 2);
    for (const MidiTrack& track : tracks) {
        const std::vector<std::uint8_t> chunk = track.bytes();
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the test so that it happens even after a short write; it can also
    // fail itself while flushing buffered data.
    return std::fclose(file) == 0 && written;
}

} // namespace vortan::tunegen
