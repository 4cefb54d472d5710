// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MusicTestSupport.h"

#include "Files.h"
#include "platform/music/MidiFile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fluidsynth.h>
#include <stdexcept>
#include <thread>
#include <utility>

namespace {

std::atomic<int> refusedPlayerCommands{0}; // the stop at a tune's end comes from the audio thread
// Both counters run for the whole process and are not set back, so a test takes the value before a
// step and compares it with the value after.
std::atomic<int> playerStarts{0};

int Counted(int result)
{
    if (result != FLUID_OK) {
        refusedPlayerCommands.fetch_add(1);
    }
    return result;
}

} // namespace

// The player's commands, as the device finds them by name once FluidSynth is loaded: these stand in
// for FluidSynth's own (this program exports them), count the device's calls, and pass on to the
// library's. FluidSynth's calls to its own commands reach them too, uncounted.
bool FromFluidSynth(const void* caller)
{
    // dladdr tells which loaded object holds the address, and the object's file name decides. An
    // address that belongs to no known object counts as not FluidSynth's, so such a call is
    // counted.
    Dl_info info{};
    return dladdr(caller, &info) != 0 && info.dli_fname != nullptr &&
           std::strstr(info.dli_fname, "libfluidsynth") != nullptr;
}

// The library's command has already run by the time this is entered, because its result is an
// argument here; this step decides only whether the result is counted.
int CountedUnlessInternal(const void* caller, int result)
{
    return FromFluidSynth(caller) ? result : Counted(result);
}

template <typename Function> Function Next(const char* name)
{
    auto* next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    if (next == nullptr) {
        std::abort(); // called before FluidSynth was loaded: cannot be
    }
    return next;
}

extern "C" {
int fluid_player_seek(fluid_player_t* player, int ticks)
{
    // Looked up at the first call and not at program start, when FluidSynth may not be loaded yet.
    // C++ initialises a local static once, even when two threads arrive together.
    static const auto next = Next<int (*)(fluid_player_t*, int)>("fluid_player_seek");
    return CountedUnlessInternal(__builtin_return_address(0), next(player, ticks));
}

int fluid_player_play(fluid_player_t* player)
{
    static const auto next = Next<int (*)(fluid_player_t*)>("fluid_player_play");
    const void* caller = __builtin_return_address(0);
    const int result = CountedUnlessInternal(caller, next(player));
    // A start is counted when the player accepted the command and the call came from outside
    // FluidSynth; a refused play raises the other counter instead.
    if (result == FLUID_OK && !FromFluidSynth(caller)) {
        playerStarts.fetch_add(1);
    }
    return result;
}

int fluid_player_stop(fluid_player_t* player)
{
    static const auto next = Next<int (*)(fluid_player_t*)>("fluid_player_stop");
    return CountedUnlessInternal(__builtin_return_address(0), next(player));
}
}

namespace vortan::musictest {

int RefusedPlayerCommands()
{
    return refusedPlayerCommands.load();
}

int PlayerStarts()
{
    return playerStarts.load();
}

platform::MediaPlayer::Options FileOutput(const std::string& wav)
{
    platform::MediaPlayer::Options options;
    options.audioDriver = "file";
    options.audioFile = wav;
    return options;
}

namespace {

class FlatOut : public platform::Pacing
{
public:
    Clock::time_point next(Clock::time_point, Clock::duration) const override
    {
        // Both arguments are ignored: the next period is due 200 microseconds from now, however
        // long it sounds. Counting from now and not from the last due time means that a late
        // thread has no backlog to catch up.
        return Clock::now() + std::chrono::microseconds(200);
    }
};

} // namespace

std::shared_ptr<const platform::Pacing> FlatOutPacing()
{
    return std::make_shared<const FlatOut>();
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tried before the clock is looked at, so one that already holds succeeds
    // even with a limit of zero, and one that comes true during the last sleep is still seen.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        Pause(std::chrono::milliseconds(5));
    }
    return true;
}

void Pause(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    return test::ReadFile(path).value_or(test::Bytes());
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    test::WriteFile(path, bytes);
}

namespace {

constexpr std::uint32_t DefaultTempo = 500'000; // microseconds a quarter note, 120 a minute

// A tempo in microseconds a quarter note, in force from `tick` until the next change.
struct TempoChange
{
    long tick;
    std::uint32_t tempo;
};

// Adds up the stretches between changes, each at the tempo then in force. With 96 ticks a quarter,
// a length of 192 and a change to 250'000 at tick 96, that is 500'000 + 250'000 microseconds, or
// 0.75 seconds. `ticksPerQuarter` must not be zero.
double Seconds(std::vector<TempoChange> tempos, long length, int ticksPerQuarter)
{
    // The stable sort keeps changes at the same tick in the order they were found: the earlier one
    // then lasts zero ticks and the later one holds.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    double microseconds = 0.0;
    long tick = 0;
    std::uint32_t tempo = DefaultTempo;
    for (const TempoChange& change : tempos) {
        // A change at or after the end is not heard, and counting up to it would carry the sum
        // past `length`.
        if (change.tick >= length) {
            break;
        }
        microseconds += static_cast<double>(change.tick - tick) * tempo / ticksPerQuarter;
        tick = change.tick;
        tempo = change.tempo;
    }
    microseconds += static_cast<double>(length - tick) * tempo / ticksPerQuarter;
    return microseconds / 1e6;
}

int Big16(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return (bytes[at] << 8) | bytes[at + 1];
}

// Goes from the last byte down, so that the highest enters first: 44 AC 00 00 gives 0xAC44, or
// 44100. `size` is at most 4, as more would not fit the result.
std::uint32_t Little(const std::vector<std::uint8_t>& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

} // namespace

std::optional<TuneFacts> TuneFactsOf(const std::vector<std::uint8_t>& bytes)
{
    TuneFacts facts;
    std::vector<TempoChange> tempos;
    const bool read = platform::WalkMidiFile(bytes, [&](const platform::MidiEvent& event) {
        facts.length = std::max(facts.length, event.tick);
        // A note-on with velocity 0 is a note-off by the MIDI standard, so it does not make its
        // channel count. A status of 0x93 sets bit 3.
        if ((event.status & 0xF0) == 0x90 && event.data[1] != 0) {
            facts.noteChannels = static_cast<std::uint16_t>(facts.noteChannels | (1u << (event.status & 0x0F)));
        } else if (event.status == 0xFF && event.metaType == 0x51 && event.size == 3) {
            // The three bytes come highest first: 07 A1 20 is 500'000.
            tempos.push_back({event.tick, (std::uint32_t{event.data[0]} << 16) | (event.data[1] << 8) | event.data[2]});
        }
    });
    if (!read) {
        // The walk may have reported events before it failed, so the facts gathered so far are
        // dropped.
        return std::nullopt;
    }
    // The header, which the walk has checked: "MThd", its size, then format, tracks and division.
    facts.format = Big16(bytes, 8);
    facts.trackCount = Big16(bytes, 10);
    facts.ticksPerQuarter = Big16(bytes, 12);
    facts.seconds = Seconds(std::move(tempos), facts.length, facts.ticksPerQuarter);
    return facts;
}

Wav ReadWav(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    Wav wav;
    if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
        std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE") {
        return wav;
    }
    // Stays 0 until a format chunk has been read, so a data chunk that comes before it is passed
    // over.
    int bits = 0;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4);
        const std::size_t size = Little(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        // A chunk that claims more bytes than the file still has ends the reading; what earlier
        // chunks gave is kept.
        if (body + size > bytes.size()) {
            break;
        }
        if (id == "fmt " && size >= 16) {
            if (Little(bytes, body, 2) != 1) {
                return Wav{}; // not plain PCM
            }
            wav.channels = static_cast<int>(Little(bytes, body + 2, 2));
            wav.rate = static_cast<int>(Little(bytes, body + 4, 4));
            bits = static_cast<int>(Little(bytes, body + 14, 2));
        } else if (id == "data" && bits == 16) {
            wav.samples.resize(size / 2);
            for (std::size_t i = 0; i < wav.samples.size(); ++i) {
                wav.samples[i] = static_cast<std::int16_t>(Little(bytes, body + 2 * i, 2));
            }
        }
        // RIFF chunks are padded to an even size, and the padding is not part of `size`: a body of
        // 3 bytes is followed by the next chunk 4 bytes on.
        at = body + size + (size & 1);
    }
    return wav;
}

Loudness Measure(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t end)
{
    end = std::min(end, samples.size());
    Loudness loudness;
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i) {
        // Worked out as an int, because the magnitude of -32768 is 32768, which a 16-bit sample
        // cannot hold.
        const int magnitude = std::abs(static_cast<int>(samples[i]));
        loudness.peak = std::max(loudness.peak, magnitude);
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    // An empty stretch keeps an rms of 0 instead of dividing by zero.
    if (end > begin) {
        loudness.rms = std::sqrt(sum / static_cast<double>(end - begin));
    }
    return loudness;
}

} // namespace vortan::musictest
