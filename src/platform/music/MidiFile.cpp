// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/music/MidiFile.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace vortan::platform {

namespace {

// A cursor over the bytes from `begin` up to, not including, `end`. It keeps a reference, so the
// vector must outlive it. A copy shares the bytes but moves on its own. A failed read may leave
// the cursor partway, so callers give up at the first false.
class Reader
{
public:
    Reader(const std::vector<std::uint8_t>& bytes, std::size_t begin, std::size_t end)
        : m_bytes(bytes), m_position(begin), m_end(end)
    {
    }

    bool atEnd() const { return m_position >= m_end; }
    std::size_t position() const { return m_position; }
    const std::uint8_t* here() const { return m_bytes.data() + m_position; }

    bool byte(std::uint8_t& value)
    {
        if (atEnd()) {
            return false;
        }
        value = m_bytes[m_position++];
        return true;
    }

    // Takes the most significant byte first: 0x01 0xE0 read with size 2 gives 480. `size` may be
    // at most 4, or the first bytes would be shifted out of the result.
    bool bigEndian(int size, std::uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < size; ++i) {
            std::uint8_t next = 0;
            if (!byte(next)) {
                return false;
            }
            value = (value << 8) | next;
        }
        return true;
    }

    // At most four bytes, as the file format allows.
    bool variableLength(std::uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t next = 0;
            if (!byte(next)) {
                return false;
            }
            // Each byte adds seven bits and its top bit says that another follows: 0x81 0x48 gives
            // (1 << 7) | 0x48 = 200. Four bytes make 28 bits, so the value cannot overflow.
            value = (value << 7) | (next & 0x7Fu);
            if ((next & 0x80) == 0) {
                return true;
            }
        }
        return false;
    }

    // Compares with what is left instead of adding first, so a huge count cannot wrap the
    // position. The subtraction holds because the position never passes the end.
    bool skip(std::uint32_t count)
    {
        if (count > m_end - m_position) {
            return false;
        }
        m_position += count;
        return true;
    }

private:
    const std::vector<std::uint8_t>& m_bytes;
    std::size_t m_position;
    std::size_t m_end;
};

using Visit = std::function<void(const MidiEvent&)>;

// A system exclusive or meta event's payload: its variable-length size, then that many bytes.
bool ReadPayload(Reader& reader, MidiEvent& event)
{
    std::uint32_t size = 0;
    if (!reader.variableLength(size)) {
        return false;
    }
    // Points into the file's bytes without copying, so it is valid only while that vector stands
    // unchanged. The skip below then proves that the whole payload lies within the track.
    event.data = reader.here();
    event.size = size;
    return reader.skip(size);
}

// Walks one track chunk; false when it is malformed.
bool WalkTrack(Reader reader, const Visit& visit)
{
    long long tick = 0;
    std::uint8_t running = 0;
    while (!reader.atEnd()) {
        std::uint32_t delta = 0;
        std::uint8_t status = 0;
        if (!reader.variableLength(delta) || !reader.byte(status)) {
            return false;
        }
        // Deltas add up to a tick counted from the track's start. Checking the sum after each one
        // keeps it within an int, so the cast to long below loses nothing.
        tick += delta;
        if (tick > INT_MAX) {
            return false;
        }
        const bool runningStatus = status < 0x80;
        if (runningStatus) {
            // Zero means that no channel message has set a running status yet, or that a system
            // exclusive or meta event has cleared it; a data byte here then belongs to nothing.
            if (running == 0) {
                return false;
            }
            status = running;
        }

        MidiEvent event;
        event.tick = static_cast<long>(tick);
        event.status = status;
        if (status < 0xF0) {
            running = status;
            const int kind = status & 0xF0;
            // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other
            // channel messages two.
            const std::uint32_t dataCount = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
            // Under running status the byte read as the status was the first data byte.
            const std::uint32_t alreadyRead = runningStatus ? 1 : 0;
            // After 90 3C 40, the bytes 00 3E 40 are a delta of 0 and a second note on. 3E was
            // read as the status, so the data starts one byte back and only 40 is left to skip.
            event.data = reader.here() - alreadyRead;
            event.size = dataCount;
            if (!reader.skip(dataCount - alreadyRead)) {
                return false;
            }
        } else if (status == 0xF0 || status == 0xF7) {
            running = 0;
            if (!ReadPayload(reader, event)) {
                return false;
            }
        } else if (status == 0xFF) {
            running = 0;
            if (!reader.byte(event.metaType) || !ReadPayload(reader, event)) {
                return false;
            }
            // A tempo of zero microseconds a quarter note would stop time.
            const std::uint8_t* tempo = event.data;
            if (event.metaType == 0x51 && event.size == 3 && tempo[0] == 0 && tempo[1] == 0 && tempo[2] == 0) {
                return false;
            }
        } else {
            return false;
        }
        visit(event);
        // The end of track is visited before the loop stops, so its tick counts for MidiLength.
        // What follows it in the chunk is ignored.
        if (status == 0xFF && event.metaType == 0x2F) {
            break;
        }
    }
    return true;
}

} // namespace

bool WalkMidiFile(const std::vector<std::uint8_t>& bytes, const Visit& visit)
{
    Reader file(bytes, 0, bytes.size());
    std::uint32_t id = 0;
    std::uint32_t headerSize = 0;
    std::uint32_t format = 0;
    std::uint32_t tracks = 0;
    std::uint32_t division = 0;
    // The reads depend on this order, each starting where the last one stopped. The size is
    // checked to be at least 6 before 6 is subtracted, which would wrap otherwise; a longer
    // header's extra bytes are skipped.
    if (!file.bigEndian(4, id) || id != 0x4D546864 /* MThd */ || !file.bigEndian(4, headerSize) || headerSize < 6 ||
        !file.bigEndian(2, format) || !file.bigEndian(2, tracks) || !file.bigEndian(2, division) ||
        !file.skip(headerSize - 6)) {
        return false;
    }
    // SMPTE time divisions are not played by FluidSynth.
    if (format > 2 || tracks == 0 || division == 0 || (division & 0x8000) != 0) {
        return false;
    }

    std::uint32_t tracksRead = 0;
    while (tracksRead < tracks) {
        std::uint32_t size = 0;
        if (!file.bigEndian(4, id) || !file.bigEndian(4, size)) {
            return false;
        }
        const std::size_t begin = file.position();
        // Moves to the next chunk before the track is walked, and proves that the range given to
        // WalkTrack lies within the file. An early end of track therefore cannot upset the search
        // for the next chunk.
        if (!file.skip(size)) {
            return false;
        }
        // Chunks of other kinds are skipped.
        if (id == 0x4D54726B /* MTrk */) {
            if (!WalkTrack(Reader(bytes, begin, begin + size), visit)) {
                return false;
            }
            ++tracksRead;
        }
    }
    return true;
}

std::optional<long> MidiLength(const std::vector<std::uint8_t>& bytes)
{
    // Ticks restart at 0 in each track, so the length is the largest tick, not a sum: tracks
    // ending at 960 and 1920 give 1920. A refusal partway through discards the maximum found so
    // far.
    long length = 0;
    if (!WalkMidiFile(bytes, [&length](const MidiEvent& event) { length = std::max(length, event.tick); })) {
        return std::nullopt;
    }
    return length;
}

} // namespace vortan::platform
