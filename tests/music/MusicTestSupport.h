// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TempDir.h"
#include "platform/music/MediaPlayer.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vortan::musictest {

using TempDir = test::TempDir;

// The short test tune (three quarter notes), and what the player says of a command it cannot run
// because no tune is open.
inline const std::string ShortTune = VORTAN_SHORT_TUNE;
inline const std::string NotOpen = "Aucun périphérique MCI ouvert";

// FluidSynth's file driver writing into `wav`, and the system's soundfont: no sound card needed.
platform::MediaPlayer::Options FileOutput(const std::string& wav);

// For tests that need many tunes in little time: each period of sound is due a moment after the
// last one was rendered, far sooner than it sounds. The rendering thread sleeps that moment, which
// gives a command waiting for the player's lock its turn.
std::shared_ptr<const platform::Pacing> FlatOutPacing();

// Polls every 5 ms until `condition` holds or `limit` has passed; real-time playback can lag on a
// loaded machine, so the limits are generous and only bound a failing test.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10));
void Pause(std::chrono::milliseconds duration);

// How many player commands (seek, play, stop) FluidSynth has refused in this process: the music
// tests link the device's calls to them through a counter (see CMakeLists.txt), since the device
// itself drops a refused command unreported.
int RefusedPlayerCommands();
// How many times FluidSynth's player has started playing in this process, through the same counter.
int PlayerStarts();

std::vector<std::uint8_t> ReadBytes(const std::string& path); // empty when it cannot be read
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// What the tests check of a tune file.
struct TuneFacts
{
    int format = 0;
    int trackCount = 0;
    int ticksPerQuarter = 0;
    long length = 0;                // tick of the last event (an end of track counts), over all tracks
    double seconds = 0.0;           // playing time up to `length` at the file's tempos
    std::uint16_t noteChannels = 0; // bit n set: channel n + 1 sounds at least one note
};
// Nothing when the device would refuse the file.
std::optional<TuneFacts> TuneFactsOf(const std::vector<std::uint8_t>& bytes);

// The 16-bit samples of a PCM WAV file, channels interleaved; empty when it is not one.
struct Wav
{
    int rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;
};
Wav ReadWav(const std::string& path);

struct Loudness
{
    int peak = 0;     // largest magnitude
    double rms = 0.0; // root mean square
};
// Over the samples from `begin` to `end` (clamped to the samples there are).
Loudness Measure(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t end);

} // namespace vortan::musictest
