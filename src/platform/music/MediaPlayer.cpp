// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/music/MediaPlayer.h"

#include "platform/music/FluidSynth.h"
#include "platform/music/MidiFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace vortan::platform {

namespace {

const char* const NotOpenText = "Aucun périphérique MCI ouvert";
const char* const NoSoundFontText = "Aucune banque de sons General MIDI n'a été trouvée";
const char* const NoAudioText = "Aucun périphérique audio n'a pu être ouvert";

// Debian's General MIDI soundfonts: the one the system chose, then the small and the large one.
const char* const StandardSoundFonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
};

// Tried in turn when no driver is asked for: the desktop's sound server, then the sound card.
const char* const DesktopDrivers[] = {"pulseaudio", "pipewire", "alsa"};

constexpr int NoteOn = 0x90;

// What the rendering threads the device runs itself render at a time: 23 ms at 44.1 kHz.
constexpr int PeriodFrames = 1024;

class RealTime : public Pacing
{
public:
    Clock::time_point next(Clock::time_point due, Clock::duration sound) const override { return due + sound; }
};

std::string MusicFileText(const std::string& name, const char* what)
{
    return "Le fichier musical « " + name + " » " + what;
}

enum class ReadOutcome
{
    Read,
    Missing,
    Unreadable,
};

ReadOutcome ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return errno == ENOENT || errno == ENOTDIR ? ReadOutcome::Missing : ReadOutcome::Unreadable;
    }
    std::uint8_t buffer[16384];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? ReadOutcome::Unreadable : ReadOutcome::Read;
}

bool IsReadableFile(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

std::string FindSoundFont(const std::string& chosen)
{
    if (!chosen.empty()) {
        return IsReadableFile(chosen.c_str()) ? chosen : std::string();
    }
    for (const char* path : StandardSoundFonts) {
        if (IsReadableFile(path)) {
            return path;
        }
    }
    return {};
}

} // namespace

std::shared_ptr<const Pacing> RealTimePacing()
{
    static const auto realTime = std::make_shared<const RealTime>();
    return realTime;
}

// FluidSynth's objects and what the audio thread shares with the commands.
//
// FluidSynth's player takes its steps inside the synthesizer's rendering, on the audio thread, and
// its functions are not safe against those steps: at the end of a file the step reloads the file's
// tracks, which a seek or a stop made meanwhile reads. So the rendering is this device's own (a
// callback of the audio driver, or a thread of its own for the file driver) and runs under
// playerLock, and every command takes playerLock around its calls into the player.
//
// FluidSynth's own player keeps a playlist: once a file has been played to its end the player moves
// on and cannot play it again. So the player here loops its playlist for ever and this device stops
// it itself the moment its position reaches the tune's length, from the tick callback; FluidSynth
// then only ever sees stops and seeks, which it resumes from cleanly. Every start is a seek to the
// starting tick followed by fluid_player_play.
struct MediaPlayer::Device
{
    ~Device()
    {
        // The audio thread goes first: nothing may render while the player is deleted.
        if (driver != nullptr) {
            Fluid().delete_fluid_audio_driver(driver);
        }
        if (fileThread.joinable()) {
            {
                const std::lock_guard<std::mutex> lock(stopLock);
                stopping = true;
            }
            stopSignal.notify_all();
            fileThread.join();
        }
        if (fileRenderer != nullptr) {
            Fluid().delete_fluid_file_renderer(fileRenderer);
        }
        if (player != nullptr) {
            Fluid().delete_fluid_player(player);
        }
        if (synth != nullptr) {
            Fluid().delete_fluid_synth(synth);
        }
        if (settings != nullptr) {
            Fluid().delete_fluid_settings(settings);
        }
    }

    // Starts the audio output the options ask for, or the first desktop one that opens.
    bool openOutput(const Options& options)
    {
        if (options.audioDriver == "file") {
            return openFile(options);
        }
        if (!options.audioDriver.empty()) {
            return openDriver(options.audioDriver.c_str());
        }
        for (const char* name : DesktopDrivers) {
            if (openDriver(name)) {
                return true;
            }
        }
        // A machine with no sound output at all (a server, a remote display): the synthesizer is
        // there all the same, so the tune plays unheard and in time, as on a desktop whose
        // speakers are off, rather than greeting every start with an error box.
        std::fputs("vortan : aucune sortie audio, la musique joue sans être entendue.\n", stderr);
        startThread(&Device::playUnheard, options);
        return true;
    }

    bool openDriver(const char* name)
    {
        if (Fluid().fluid_settings_setstr(settings, "audio.driver", name) != FLUID_OK) {
            return false;
        }
        driver = Fluid().new_fluid_audio_driver2(settings, &Device::render, this);
        return driver != nullptr;
    }

    bool openFile(const Options& options)
    {
        if (!options.audioFile.empty()) {
            Fluid().fluid_settings_setstr(settings, "audio.file.name", options.audioFile.c_str());
        }
        Fluid().fluid_settings_setint(settings, "audio.period-size", PeriodFrames);
        fileRenderer = Fluid().new_fluid_file_renderer(synth);
        if (fileRenderer == nullptr) {
            return false;
        }
        startThread(&Device::playIntoFile, options);
        return true;
    }

    void startThread(void (Device::*play)(), const Options& options)
    {
        pacing = options.pacing != nullptr ? options.pacing : RealTimePacing();
        fileThread = std::thread(play, this);
    }

    // The audio driver's callback, on its thread.
    static int render(void* data, int frames, int nfx, float* fx[], int nout, float* out[])
    {
        auto* device = static_cast<Device*>(data);
        std::lock_guard<std::mutex> lock(device->playerLock);
        if (nfx == 0 && nout >= 2) {
            // The driver has no buffers for the effects: reverb and chorus go into the output.
            float* effects[] = {out[0], out[1], out[0], out[1]};
            return Fluid().fluid_synth_process(device->synth, frames, 4, effects, nout, out);
        }
        return Fluid().fluid_synth_process(device->synth, frames, nfx, fx, nout, out);
    }

    // How long `frames` frames sound at the synthesizer's sample rate.
    std::chrono::steady_clock::duration durationOf(int frames) const
    {
        double sampleRate = 44100.0;
        Fluid().fluid_settings_getnum(settings, "synth.sample-rate", &sampleRate);
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(frames / sampleRate));
    }

    // Renders one period of PeriodFrames at a time under the player's lock, each when the pacing
    // says, until the device closes or `renderOnce` fails.
    template <typename Render> void renderPeriods(Render renderOnce)
    {
        const auto period = durationOf(PeriodFrames);
        auto due = Pacing::Clock::now();
        for (;;) {
            {
                const std::lock_guard<std::mutex> lock(playerLock);
                if (!renderOnce()) {
                    return;
                }
            }
            due = pacing->next(due, period);
            std::unique_lock<std::mutex> lock(stopLock);
            if (stopSignal.wait_until(lock, due, [this] { return stopping; })) {
                return;
            }
        }
    }

    // The file driver's thread.
    void playIntoFile()
    {
        renderPeriods([this] { return Fluid().fluid_file_renderer_process_block(fileRenderer) == FLUID_OK; });
    }

    // The rendering thread of a machine without sound output: into nothing.
    void playUnheard()
    {
        std::vector<float> left(PeriodFrames);
        std::vector<float> right(PeriodFrames);
        renderPeriods([&] {
            return Fluid().fluid_synth_write_float(synth, PeriodFrames, left.data(), 0, 1, right.data(), 0, 1) ==
                   FLUID_OK;
        });
    }

    // For a command: while the lock is held, the audio thread is outside the player.
    std::unique_lock<std::mutex> holdPlayer() { return std::unique_lock<std::mutex>(playerLock); }

    // Called on the audio thread with the player's position after each step it takes.
    static int onTick(void* data, int ticks)
    {
        auto* device = static_cast<Device*>(data);
        device->tick.store(ticks);
        device->tickCount.fetch_add(1);
        if (ticks >= device->length && !device->ended.exchange(true)) {
            Fluid().fluid_player_stop(device->player);
            device->muted = true;
        }
        return FLUID_OK;
    }

    // Called on the audio thread for every event the player sends. Once stopped, no note may start:
    // the step that reloads the file at its end sends the first tick's notes.
    static int onEvent(void* data, fluid_midi_event_t* event)
    {
        auto* device = static_cast<Device*>(data);
        if (device->muted && Fluid().fluid_midi_event_get_type(event) == NoteOn) {
            return FLUID_OK;
        }
        return Fluid().fluid_synth_handle_midi_event(device->synth, event);
    }

    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    fluid_file_renderer_t* fileRenderer = nullptr;
    std::shared_ptr<const Pacing> pacing; // of fileThread
    std::thread fileThread;
    long length = 0;

    // Ends fileThread's wait between two periods.
    std::mutex stopLock;
    std::condition_variable stopSignal;
    bool stopping = false; // under stopLock

    // Shared with the audio thread.
    std::mutex playerLock;
    std::atomic<long> tick{0};
    std::atomic<unsigned> tickCount{0};
    std::atomic<bool> ended{false};
    bool muted = true; // under playerLock

    // Kept by the commands.
    bool playing = false;
    long haltTick = 0; // the position while not playing
    long launchTick = 0;
    unsigned launchCount = 0;
};

MediaPlayer::MediaPlayer() = default;

MediaPlayer::MediaPlayer(Options options) : m_options(std::move(options)) {}

MediaPlayer::~MediaPlayer()
{
    close();
}

bool MediaPlayer::isOpen() const
{
    return m_device != nullptr;
}

void MediaPlayer::requireOpen() const
{
    if (!isOpen()) {
        throw MusicError(NotOpenText);
    }
}

MediaPlayer::Opening::Opening() = default;
MediaPlayer::Opening::Opening(Opening&& other) noexcept = default;
MediaPlayer::Opening& MediaPlayer::Opening::operator=(Opening&& other) noexcept = default;
MediaPlayer::Opening::~Opening() = default;

void MediaPlayer::Opening::load()
{
    try {
        if (!Fluid().loaded) {
            throw MusicError(NoAudioText); // no synthesizer on this machine
        }
        auto device = std::make_unique<Device>();
        device->length = m_length;
        device->settings = Fluid().new_fluid_settings();
        if (device->settings == nullptr) {
            throw MusicError(NoAudioText);
        }
        // A background tune has no need to pin its samples in memory.
        Fluid().fluid_settings_setint(device->settings, "synth.lock-memory", 0);
        Fluid().fluid_settings_setnum(device->settings, "synth.gain", 0.5);
        device->synth = Fluid().new_fluid_synth(device->settings);
        if (device->synth == nullptr) {
            throw MusicError(NoAudioText);
        }
        if (Fluid().fluid_synth_sfload(device->synth, m_soundFont.c_str(), 1) == FLUID_FAILED) {
            throw MusicError(NoSoundFontText);
        }
        // The player registers its timer with the synthesizer, so it comes before the audio thread.
        device->player = Fluid().new_fluid_player(device->synth);
        if (device->player == nullptr ||
            Fluid().fluid_player_add_mem(device->player, m_bytes.data(), m_bytes.size()) != FLUID_OK) {
            throw MusicError(MusicFileText(m_fileName, "n'est pas un fichier MIDI lisible"));
        }
        Fluid().fluid_player_set_loop(device->player, -1);
        Fluid().fluid_player_set_playback_callback(device->player, &Device::onEvent, device.get());
        Fluid().fluid_player_set_tick_callback(device->player, &Device::onTick, device.get());
        if (!device->openOutput(m_options)) {
            throw MusicError(NoAudioText);
        }
        m_device = std::move(device);
    } catch (const MusicError& error) {
        m_error = error.what();
    } catch (const std::exception&) {
        // Out of memory or of threads: said as a failed output, since nothing may escape a loading thread.
        m_error = NoAudioText;
    }
}

void MediaPlayer::open()
{
    close();
    Opening opening = beginOpen();
    opening.load();
    finishOpen(std::move(opening));
}

MediaPlayer::Opening MediaPlayer::beginOpen() const
{
    Opening opening;
    opening.m_fileName = m_fileName;
    switch (ReadWholeFile(m_fileName, opening.m_bytes)) {
    case ReadOutcome::Read:
        break;
    case ReadOutcome::Missing:
        throw MusicError(MusicFileText(m_fileName, "est introuvable"));
    case ReadOutcome::Unreadable:
        throw MusicError(MusicFileText(m_fileName, "ne peut pas être lu"));
    }
    const std::optional<long> length = MidiLength(opening.m_bytes);
    if (!length) {
        throw MusicError(MusicFileText(m_fileName, "n'est pas un fichier MIDI lisible"));
    }
    opening.m_length = *length;
    opening.m_soundFont = FindSoundFont(m_options.soundFont);
    if (opening.m_soundFont.empty()) {
        throw MusicError(NoSoundFontText);
    }
    opening.m_options = m_options;
    return opening;
}

void MediaPlayer::finishOpen(Opening opening)
{
    close();
    if (opening.m_device == nullptr) {
        throw MusicError(opening.m_error.empty() ? NotOpenText : opening.m_error);
    }
    m_device = std::move(opening.m_device);
}

void MediaPlayer::close()
{
    m_device.reset();
}

void MediaPlayer::play()
{
    requireOpen();
    Device& device = *m_device;
    long from = 0;
    bool moves = true;
    if (m_startPending) {
        from = m_startPosition;
        m_startPending = false;
    } else if (m_autoRewind && position() == device.length) {
        from = 0;
    } else {
        from = position();
        moves = false;
    }
    if (device.playing && !device.ended.load() && !moves) {
        return; // already playing from where it is
    }
    if (device.playing) {
        halt();
    }
    launch(std::clamp(from, 0L, device.length));
}

void MediaPlayer::stop()
{
    requireOpen();
    halt();
}

void MediaPlayer::setStartPosition(long ticks)
{
    m_startPosition = ticks;
    m_startPending = true;
}

long MediaPlayer::position()
{
    if (!isOpen()) {
        return 0;
    }
    return m_device->playing ? playingPosition() : m_device->haltTick;
}

long MediaPlayer::length() const
{
    requireOpen();
    return m_device->length;
}

void MediaPlayer::launch(long from)
{
    Device& device = *m_device;
    if (from >= device.length) {
        device.haltTick = device.length;
        return; // nothing left to play: the tune stands at its end
    }
    const auto hold = device.holdPlayer();
    // Not playing, the player takes the seek whatever it is doing and applies it as it starts. A
    // command the device refuses is dropped unreported, here and below: the music is background.
    if (Fluid().fluid_player_seek(device.player, static_cast<int>(from)) != FLUID_OK) {
        return;
    }
    device.haltTick = from;
    device.muted = false;
    device.ended.store(false);
    device.launchTick = from;
    device.launchCount = device.tickCount.load();
    if (Fluid().fluid_player_play(device.player) != FLUID_OK) {
        return;
    }
    device.playing = true;
}

void MediaPlayer::halt()
{
    Device& device = *m_device;
    if (!device.playing) {
        // FluidSynth is not playing. Above all, a player never started must not be stopped: it would
        // leave its ready state without having loaded the file, and then refuse every seek.
        return;
    }
    if (device.tickCount.load() == 0) {
        // FluidSynth loads the file on the player's first step: let that step happen (it comes within
        // milliseconds) so that the next start can seek.
        for (int wait = 0; wait < 1000 && device.tickCount.load() == 0; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    const auto hold = device.holdPlayer();
    Fluid().fluid_player_stop(device.player);
    device.muted = true;
    Fluid().fluid_synth_all_notes_off(device.synth, -1);
    device.haltTick = playingPosition();
    device.playing = false;
}

// Until the audio thread's first step from the start has reported, the start is the truth: every
// report after a start comes from a step that began after it.
long MediaPlayer::playingPosition() const
{
    const Device& device = *m_device;
    if (device.ended.load()) {
        return device.length;
    }
    if (device.tickCount.load() == device.launchCount) {
        return device.launchTick;
    }
    return std::clamp(device.tick.load(), 0L, device.length);
}

} // namespace vortan::platform
