// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/music/MidiFile.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using vortan::platform::MidiEvent;
using vortan::platform::MidiLength;
using vortan::platform::WalkMidiFile;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Lays out one chunk: the four characters at `id`, the size of the body as four bytes with the
// highest first, then the body itself. A body of six bytes is announced as 00 00 00 06. Four
// characters are read whatever `id` points to, so it must hold at least that many.
Bytes Chunk(const char* id, const Bytes& body)
{
    Bytes chunk(id, id + 4);
    const auto size = static_cast<std::uint32_t>(body.size());
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk.push_back(static_cast<std::uint8_t>(size >> shift));
    }
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

// A header of `format` with `tracks` tracks and `division`, then the chunks.
Bytes File(std::uint16_t format, std::uint16_t tracks, std::uint16_t division, const std::vector<Bytes>& chunks)
{
    // The header's body is three 16-bit numbers, highest byte first: a division of 96 becomes 00
    // 60. `tracks` is written as given and not counted from `chunks`, which lets the MissingTrack
    // row announce two tracks and supply one.
    Bytes file = Chunk("MThd", {static_cast<std::uint8_t>(format >> 8), static_cast<std::uint8_t>(format),
                                static_cast<std::uint8_t>(tracks >> 8), static_cast<std::uint8_t>(tracks),
                                static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division)});
    for (const Bytes& chunk : chunks) {
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    return file;
}

Bytes Track(const Bytes& events)
{
    return Chunk("MTrk", events);
}

const Bytes EndOfTrack = {0xFF, 0x2F, 0x00}; // its delta time comes before

// `events` is a copy, so appending to Notes leaves that shared constant as it was for the other
// rows.
Bytes Then(Bytes events, const Bytes& more)
{
    events.insert(events.end(), more.begin(), more.end());
    return events;
}

// A note on channel 1 at delta 0, its off by running status 0x60 ticks later, the end 0x20 later.
const Bytes Notes = Then({0x00, 0x90, 0x3C, 0x40, 0x60, 0x3C, 0x00, 0x20}, EndOfTrack);

// One file and the length expected of it; an empty `length` means that the file must be refused.
// `name` also becomes part of the test's name, so it has to be unique and made of letters, digits
// and underscores.
struct LengthRow
{
    std::string name;
    Bytes file;
    std::optional<long> length;

    friend void PrintTo(const LengthRow& row, std::ostream* os) { *os << row.name; }
};

class MidiLengthTest : public ::testing::TestWithParam<LengthRow>
{
};

TEST_P(MidiLengthTest, IsTheLastTickOrNothing)
{
    // The optionals are compared, not their values: a refused file differs from one of length 0,
    // which the EmptyTrack row expects.
    EXPECT_EQ(MidiLength(GetParam().file), GetParam().length);
}

// The lengths are sums of delta times, up to the end of track where there is one. Notes gives 0 +
// 0x60 + 0x20 = 0x80, and the exclusive message with the tempo gives 0 + 5 + 5 = 0x0A. With two
// tracks of 0x10 and 0x80 ticks the larger counts. In the row with the long delta time, 81 80 80
// 80 each announce a further byte, so the number would need a fifth.
INSTANTIATE_TEST_SUITE_P(
    Files, MidiLengthTest,
    ::testing::Values(
        LengthRow{"NotesWithRunningStatus", File(0, 1, 96, {Track(Notes)}), 0x80},
        LengthRow{"LongestTrackCounts", File(1, 2, 96, {Track(Then({0x10}, EndOfTrack)), Track(Notes)}), 0x80},
        LengthRow{"TrackWithoutEndOfTrack", File(0, 1, 96, {Track({0x00, 0x90, 0x3C, 0x40, 0x30, 0x80, 0x3C, 0x00})}),
                  0x30},
        LengthRow{"EmptyTrack", File(0, 1, 96, {Track({})}), 0},
        LengthRow{"OtherChunksSkipped", File(0, 1, 96, {Chunk("XFIH", {1, 2, 3}), Track(Notes)}), 0x80},
        LengthRow{"BytesAfterTheEndOfTrackIgnored", File(0, 1, 96, {Track(Then(Notes, {0x00, 0xF4, 0x7F}))}), 0x80},
        LengthRow{"SystemExclusiveAndTempo",
                  File(0, 1, 96,
                       {Track(Then({0x00, 0xF0, 0x02, 0x7E, 0xF7, 0x05, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x05},
                                   EndOfTrack))}),
                  0x0A},
        LengthRow{"ZeroTempoOfAnotherSize",
                  File(0, 1, 96, {Track(Then({0x00, 0xFF, 0x51, 0x02, 0x00, 0x00, 0x00}, EndOfTrack))}), 0},
        LengthRow{"ZeroTempoRefused",
                  File(0, 1, 96, {Track(Then({0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00, 0x00}, EndOfTrack))}),
                  std::nullopt},
        LengthRow{"RunningStatusWithoutStatus", File(0, 1, 96, {Track(Then({0x00, 0x3C, 0x40, 0x00}, EndOfTrack))}),
                  std::nullopt},
        LengthRow{"RunningStatusEndedByMeta",
                  File(0, 1, 96, {Track({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x00, 0x00, 0x3C, 0x00})}),
                  std::nullopt},
        LengthRow{"SystemCommonRefused", File(0, 1, 96, {Track(Then({0x00, 0xF1, 0x00, 0x00}, EndOfTrack))}),
                  std::nullopt},
        LengthRow{"MessageCutShort", File(0, 1, 96, {Track({0x00, 0x90, 0x3C})}), std::nullopt},
        LengthRow{"DeltaLongerThanFourBytes", File(0, 1, 96, {Track(Then({0x81, 0x80, 0x80, 0x80, 0x00}, EndOfTrack))}),
                  std::nullopt},
        LengthRow{"MissingTrack", File(1, 2, 96, {Track(Notes)}), std::nullopt},
        LengthRow{"NoTracks", File(0, 0, 96, {}), std::nullopt},
        LengthRow{"FormatThree", File(3, 1, 96, {Track(Notes)}), std::nullopt},
        LengthRow{"TimeCodeDivision", File(0, 1, 0xE728, {Track(Notes)}), std::nullopt},
        LengthRow{"ZeroDivision", File(0, 1, 0, {Track(Notes)}), std::nullopt},
        LengthRow{"NotAMidiFile", Chunk("RIFF", {0, 0, 0, 0, 0, 0}), std::nullopt}),
    [](const auto& row) { return row.param.name; });

TEST(MidiWalk, GivesEachEventWithItsBytes)
{
    struct Seen
    {
        long tick;
        std::uint8_t status;
        std::uint8_t metaType;
        Bytes data;
    };
    std::vector<Seen> seen;
    const Bytes file = File(0, 1, 96, {Track(Then({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, Notes))});
    // The data bytes are copied during the walk, so the comparisons below do not depend on what
    // `event.data` points to afterwards.
    ASSERT_TRUE(WalkMidiFile(file, [&seen](const MidiEvent& event) {
        seen.push_back({event.tick, event.status, event.metaType, Bytes(event.data, event.data + event.size)});
    }));
    // Stops the test on another count, since the lines below index the elements 0 to 3.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].status, 0xFF);
    EXPECT_EQ(seen[0].metaType, 0x51);
    EXPECT_EQ(seen[0].data, (Bytes{0x07, 0xA1, 0x20}));
    EXPECT_EQ(seen[1].tick, 0);
    EXPECT_EQ(seen[1].status, 0x90);
    EXPECT_EQ(seen[1].data, (Bytes{0x3C, 0x40}));
    EXPECT_EQ(seen[2].tick, 0x60);
    EXPECT_EQ(seen[2].status, 0x90) << "the running status";
    EXPECT_EQ(seen[2].data, (Bytes{0x3C, 0x00}));
    // Ticks count from the start of the track, not from the previous event: 0x60 for the note's
    // end plus 0x20 for the end of track.
    EXPECT_EQ(seen[3].tick, 0x80);
    EXPECT_EQ(seen[3].metaType, 0x2F);
    EXPECT_TRUE(seen[3].data.empty());
}

} // namespace
