#include "platform/music/MediaPlayer.h"

#include "platform/music/MidiSummary.h"

#include <algorithm>
#include <alsa/asoundlib.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fluidsynth.h>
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

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// The program prints nothing: FluidSynth's messages go nowhere, and so do those of the ALSA library
// under it when there is no sound card.
void QuietenLibraries()
{
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
        fluid_set_log_function(level, nullptr, nullptr);
    }
    snd_lib_error_set_handler(&IgnoreAlsaError);
}

fluid_audio_driver_t* OpenAudio(fluid_settings_t* settings, fluid_synth_t* synth, const MediaPlayer::Options& options)
{
    if (!options.audioFile.empty()) {
        fluid_settings_setstr(settings, "audio.file.name", options.audioFile.c_str());
    }
    if (!options.audioDriver.empty()) {
        fluid_settings_setstr(settings, "audio.driver", options.audioDriver.c_str());
        return new_fluid_audio_driver(settings, synth);
    }
    for (const char* driver : DesktopDrivers) {
        if (fluid_settings_setstr(settings, "audio.driver", driver) != FLUID_OK) {
            continue;
        }
        if (fluid_audio_driver_t* opened = new_fluid_audio_driver(settings, synth)) {
            return opened;
        }
    }
    return nullptr;
}

} // namespace

// FluidSynth's objects and what the audio thread shares with the commands.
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
            delete_fluid_audio_driver(driver);
        }
        if (player != nullptr) {
            delete_fluid_player(player);
        }
        if (synth != nullptr) {
            delete_fluid_synth(synth);
        }
        if (settings != nullptr) {
            delete_fluid_settings(settings);
        }
    }

    // Called on the audio thread with the player's position after each step it takes.
    static int onTick(void* data, int ticks)
    {
        auto* device = static_cast<Device*>(data);
        device->tick.store(ticks);
        device->tickCount.fetch_add(1);
        if (ticks >= device->length && !device->ended.exchange(true)) {
            fluid_player_stop(device->player);
        }
        return FLUID_OK;
    }

    // Called on the audio thread for every event the player sends. Once stopped, no note may start:
    // a step of the player that was under way when stop() came could otherwise leave a note hanging.
    static int onEvent(void* data, fluid_midi_event_t* event)
    {
        auto* device = static_cast<Device*>(data);
        std::lock_guard<std::mutex> lock(device->eventLock);
        if (device->muted && fluid_midi_event_get_type(event) == NoteOn) {
            return FLUID_OK;
        }
        return fluid_synth_handle_midi_event(device->synth, event);
    }

    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    long length = 0;

    // Shared with the audio thread.
    std::atomic<long> tick{0};
    std::atomic<unsigned> tickCount{0};
    std::atomic<bool> ended{false};
    std::mutex eventLock;
    bool muted = true; // under eventLock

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

void MediaPlayer::open()
{
    close();

    std::vector<std::uint8_t> bytes;
    switch (ReadWholeFile(m_fileName, bytes)) {
    case ReadOutcome::Read:
        break;
    case ReadOutcome::Missing:
        throw MusicError(MusicFileText(m_fileName, "est introuvable"));
    case ReadOutcome::Unreadable:
        throw MusicError(MusicFileText(m_fileName, "ne peut pas être lu"));
    }
    const std::optional<MidiSummary> summary = ReadMidiSummary(bytes);
    if (!summary) {
        throw MusicError(MusicFileText(m_fileName, "n'est pas un fichier MIDI lisible"));
    }
    const std::string soundFont = FindSoundFont(m_options.soundFont);
    if (soundFont.empty()) {
        throw MusicError(NoSoundFontText);
    }

    QuietenLibraries();
    auto device = std::make_unique<Device>();
    device->length = summary->length;
    device->settings = new_fluid_settings();
    if (device->settings == nullptr) {
        throw MusicError(NoAudioText);
    }
    // A background tune has no need to pin its samples in memory.
    fluid_settings_setint(device->settings, "synth.lock-memory", 0);
    fluid_settings_setnum(device->settings, "synth.gain", 0.5);
    device->synth = new_fluid_synth(device->settings);
    if (device->synth == nullptr) {
        throw MusicError(NoAudioText);
    }
    if (fluid_synth_sfload(device->synth, soundFont.c_str(), 1) == FLUID_FAILED) {
        throw MusicError(NoSoundFontText);
    }
    // The player registers its timer with the synthesizer, so it comes before the audio thread.
    device->player = new_fluid_player(device->synth);
    if (device->player == nullptr || fluid_player_add_mem(device->player, bytes.data(), bytes.size()) != FLUID_OK) {
        throw MusicError(MusicFileText(m_fileName, "n'est pas un fichier MIDI lisible"));
    }
    fluid_player_set_loop(device->player, -1);
    fluid_player_set_playback_callback(device->player, &Device::onEvent, device.get());
    fluid_player_set_tick_callback(device->player, &Device::onTick, device.get());
    device->driver = OpenAudio(device->settings, device->synth, m_options);
    if (device->driver == nullptr) {
        throw MusicError(NoAudioText);
    }
    m_device = std::move(device);
    m_lastError = 0;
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
    // Not playing, the player takes the seek whatever it is doing and applies it as it starts.
    int result = fluid_player_seek(device.player, static_cast<int>(from));
    if (result != FLUID_OK) {
        m_lastError = result;
        return;
    }
    device.haltTick = from;
    {
        std::lock_guard<std::mutex> lock(device.eventLock);
        device.muted = false;
    }
    device.ended.store(false);
    device.launchTick = from;
    device.launchCount = device.tickCount.load();
    result = fluid_player_play(device.player);
    if (result != FLUID_OK) {
        m_lastError = result;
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
    const int result = fluid_player_stop(device.player);
    if (result != FLUID_OK) {
        m_lastError = result;
    }
    {
        std::lock_guard<std::mutex> lock(device.eventLock);
        device.muted = true;
    }
    fluid_synth_all_notes_off(device.synth, -1);
    device.haltTick = playingPosition();
    device.playing = false;
}

// Until the audio thread has taken two steps from the start, its position may still be the one
// from before it; the start is the truth until then.
long MediaPlayer::playingPosition() const
{
    const Device& device = *m_device;
    if (device.ended.load()) {
        return device.length;
    }
    if (device.tickCount.load() - device.launchCount < 2) {
        return device.launchTick;
    }
    return std::clamp(device.tick.load(), 0L, device.length);
}

} // namespace vortan::platform
