/*
 * Reads a MIDI file held in memory once and works out its header values, its length in ticks, the
 * channels that sound notes and its playing time. ReadMidiSummary checks the header, then hands
 * each track chunk to ReadTrack with a Reader of its own. The tracks share one summary and one
 * list of tempo changes, to which each adds what it finds. Seconds can run only after the last
 * track, since it needs the final length and the tempo changes of all tracks. Any malformed part
 * makes the whole result empty, so no half-filled summary gets out.
 */
#include "platform/music/MidiSummary.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <utility>

namespace vortan::platform {

namespace {

// In force from tick 0 until the file's first tempo change, and throughout a file that has none.
constexpr std::uint32_t DefaultTempo = 500'000; // microseconds a quarter note, 120 a minute

// Holds a reference to the bytes and its own position and end. ReadTrack takes one by value,
// bounded to its chunk, so a malformed track cannot read into the next chunk or move the caller's
// position.
class Reader
{
public:
    Reader(const std::vector<std::uint8_t>& bytes, std::size_t begin, std::size_t end)
        : m_bytes(bytes), m_position(begin), m_end(end)
    {
    }

    bool atEnd() const { return m_position >= m_end; }
    std::size_t position() const { return m_position; }

    bool byte(std::uint8_t& value)
    {
        if (atEnd()) {
            return false;
        }
        value = m_bytes[m_position++];
        return true;
    }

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
            value = (value << 7) | (next & 0x7Fu);
            if ((next & 0x80) == 0) {
                return true;
            }
        }
        return false;
    }

    bool skip(std::uint32_t count)
    {
        // The position never exceeds the end, so this difference cannot wrap, whereas position
        // plus count might.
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

// A tempo in microseconds a quarter note, and the tick from which it holds.
struct TempoChange
{
    long tick;
    std::uint32_t tempo;
};

// Walks one track chunk; false when it is malformed.
bool ReadTrack(Reader reader, MidiSummary& summary, std::vector<TempoChange>& tempos)
{
    long long tick = 0;
    std::uint8_t running = 0;
    while (!reader.atEnd()) {
        std::uint32_t delta = 0;
        std::uint8_t status = 0;
        if (!reader.variableLength(delta) || !reader.byte(status)) {
            return false;
        }
        tick += delta;
        // Tested after every delta, so the sum stays small enough for the casts to long further
        // down.
        if (tick > INT_MAX) {
            return false;
        }
        std::uint8_t first = 0;
        bool haveFirst = false;
        if (status < 0x80) {
            if (running == 0) {
                return false;
            }
            // Under running status this byte is already the message's first data byte. It is kept,
            // and the loop below starts at index 1; a one-byte message then reads nothing more.
            first = status;
            haveFirst = true;
            status = running;
        }

        if (status < 0xF0) {
            running = status;
            const int kind = status & 0xF0;
            const int dataCount = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
            std::uint8_t data[2] = {first, 0};
            for (int i = haveFirst ? 1 : 0; i < dataCount; ++i) {
                if (!reader.byte(data[i])) {
                    return false;
                }
            }
            // A note on with velocity 0 is a note off in MIDI, so it does not mark its channel as
            // sounding. Status 0x93 with a velocity above 0 sets bit 3, the value 8.
            if (kind == 0x90 && data[1] != 0) {
                summary.noteChannels = static_cast<std::uint16_t>(summary.noteChannels | (1u << (status & 0x0F)));
            }
        } else if (status == 0xF0 || status == 0xF7) {
            running = 0;
            std::uint32_t size = 0;
            if (!reader.variableLength(size) || !reader.skip(size)) {
                return false;
            }
        } else if (status == 0xFF) {
            running = 0;
            std::uint8_t type = 0;
            std::uint32_t size = 0;
            if (!reader.byte(type) || !reader.variableLength(size)) {
                return false;
            }
            if (type == 0x51 && size == 3) {
                std::uint32_t tempo = 0;
                // Reading the three bytes also moves past the payload, so this branch needs no
                // skip. 07 A1 20 gives 500000. Zero is refused, as time would stand still.
                if (!reader.bigEndian(3, tempo) || tempo == 0) {
                    return false;
                }
                tempos.push_back({static_cast<long>(tick), tempo});
            } else if (!reader.skip(size)) {
                return false;
            }
            if (type == 0x2F) {
                break;
            }
        } else {
            return false;
        }
    }
    // The tick now stands at the track's last event, its end of track included. The maximum keeps
    // the longest track's length, whatever the order of the tracks.
    summary.length = std::max(summary.length, static_cast<long>(tick));
    return true;
}

// Adds up the stretches between tempo changes. With 480 ticks a quarter note, a length of 1920 and
// a change to 250000 at tick 960, the first half takes 1 s and the second 0.5 s, giving 1.5.
// `ticksPerQuarter` must not be 0, which ReadMidiSummary ensures.
double Seconds(std::vector<TempoChange> tempos, long length, int ticksPerQuarter)
{
    // The changes arrive track by track, not in order of time. A stable sort keeps the file's
    // order among those at one tick; the stretch between them is 0 long, so the last one sets the
    // tempo.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    double microseconds = 0.0;
    long tick = 0;
    std::uint32_t tempo = DefaultTempo;
    for (const TempoChange& change : tempos) {
        // A change at or after the end affects no sound that counts, and the sort means that no
        // later one can either.
        if (change.tick >= length) {
            break;
        }
        // Converting to double first keeps the product from overflowing a narrow long and the
        // division from dropping fractions.
        microseconds += static_cast<double>(change.tick - tick) * tempo / ticksPerQuarter;
        tick = change.tick;
        tempo = change.tempo;
    }
    // The stretch from the last change that counted to the end; without any, the whole tune at the
    // default tempo.
    microseconds += static_cast<double>(length - tick) * tempo / ticksPerQuarter;
    return microseconds / 1e6;
}

} // namespace

std::optional<MidiSummary> ReadMidiSummary(const std::vector<std::uint8_t>& bytes)
{
    Reader file(bytes, 0, bytes.size());
    std::uint32_t id = 0;
    std::uint32_t headerSize = 0;
    std::uint32_t format = 0;
    std::uint32_t tracks = 0;
    std::uint32_t division = 0;
    if (!file.bigEndian(4, id) || id != 0x4D546864 /* MThd */ || !file.bigEndian(4, headerSize) || headerSize < 6 ||
        !file.bigEndian(2, format) || !file.bigEndian(2, tracks) || !file.bigEndian(2, division) ||
        !file.skip(headerSize - 6)) {
        return std::nullopt;
    }
    // SMPTE time divisions are not played by FluidSynth.
    if (format > 2 || tracks == 0 || division == 0 || (division & 0x8000) != 0) {
        return std::nullopt;
    }

    MidiSummary summary;
    summary.format = static_cast<int>(format);
    summary.ticksPerQuarter = static_cast<int>(division);
    std::vector<TempoChange> tempos;
    // Only track chunks count towards the header's number, so other chunks may stand between them.
    // A file that runs out before that number is refused, and bytes after the last track are not
    // looked at.
    while (summary.trackCount < static_cast<int>(tracks)) {
        std::uint32_t size = 0;
        if (!file.bigEndian(4, id) || !file.bigEndian(4, size)) {
            return std::nullopt;
        }
        const std::size_t begin = file.position();
        // Once this succeeds, begin + size is known to lie within the file, and the outer reader
        // already stands at the next chunk.
        if (!file.skip(size)) {
            return std::nullopt;
        }
        if (id == 0x4D54726B /* MTrk */) {
            if (!ReadTrack(Reader(bytes, begin, begin + size), summary, tempos)) {
                return std::nullopt;
            }
            ++summary.trackCount;
        }
    }
    summary.seconds = Seconds(std::move(tempos), summary.length, summary.ticksPerQuarter);
    return summary;
}

} // namespace vortan::platform
