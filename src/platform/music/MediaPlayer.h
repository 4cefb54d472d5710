// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vortan::platform {

// A failure of the music device, in French, without a final full stop: the caller's error box adds it.
class MusicError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// When the rendering thread the device runs itself (FluidSynth's file driver, or no sound output at
// all) renders its next period of sound. The device waits until then, or until it closes.
class Pacing
{
public:
    using Clock = std::chrono::steady_clock;

    virtual ~Pacing() = default;
    // Called on the rendering thread, outside the player's lock, once the period of `sound` that was
    // due at `due` has been rendered. May be called from several devices' threads at once.
    virtual Clock::time_point next(Clock::time_point due, Clock::duration sound) const = 0;
};

// The pace of the sound itself: each period is due once the one before has sounded.
std::shared_ptr<const Pacing> RealTimePacing();

// Plays one MIDI file over FluidSynth, with the commands of a media player: open, play, stop, seek
// by start position, position and length in MIDI ticks. Playback runs in an audio thread; the
// commands are made from one thread (the user interface's) and never meet the audio thread inside
// FluidSynth's player.
class MediaPlayer
{
    struct Device; // FluidSynth's objects, while open

public:
    struct Options
    {
        // A FluidSynth audio driver; empty tries the desktop's sound server, then ALSA.
        std::string audioDriver;
        // Where the "file" driver writes what it renders (a .wav name gives a WAV file).
        std::string audioFile;
        // The pace of the rendering threads the device runs itself.
        std::shared_ptr<const Pacing> pacing = RealTimePacing();
        // A General MIDI soundfont; empty looks in Debian's usual places.
        std::string soundFont;
    };

    MediaPlayer();
    explicit MediaPlayer(Options options);
    ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    // Settings, used from the next open(); a relative name is taken from the current directory then.
    void setFileName(const std::string& name) { m_fileName = name; }
    const std::string& fileName() const { return m_fileName; }
    void setAutoRewind(bool on) { m_autoRewind = on; }
    bool autoRewind() const { return m_autoRewind; }

    // open() in three steps, for a caller that keeps the slow one off its own thread: beginOpen(),
    // then Opening::load() on any thread, then finishOpen().
    class Opening
    {
    public:
        Opening(Opening&& other) noexcept;
        Opening& operator=(Opening&& other) noexcept;
        ~Opening();

        // The slow step (tens of milliseconds): builds the synthesizer, loads the soundfont and
        // opens the audio output. It touches nothing of the player, so it may run on any thread;
        // once. A failure is kept for finishOpen().
        void load();

    private:
        friend class MediaPlayer;
        Opening();

        std::string m_fileName;
        std::vector<std::uint8_t> m_bytes;
        long m_length = 0;
        std::string m_soundFont;
        Options m_options;
        std::unique_ptr<Device> m_device; // once loaded
        std::string m_error;              // once load() has failed
    };

    // Loads the file and the soundfont and opens the audio output; throws MusicError.
    void open();
    // open()'s first step, at once: reads and checks the file and finds the soundfont; throws the
    // MusicError open() throws for them. Leaves the player as it is.
    Opening beginOpen() const;
    // open()'s last step: closes the player, then opens it with what `opening.load()` built, or
    // throws the MusicError the loading met (a soundfont that cannot be loaded, no audio output).
    void finishOpen(Opening opening);
    void close();
    bool isOpen() const;

    // Starts from the pending start position if there is one, else from the current position (from
    // the beginning when auto-rewind is on and the tune stands at its end), and returns at once.
    // Throws MusicError when the player is not open.
    void play();
    // Halts playback where it is. Throws MusicError when the player is not open.
    void stop();
    // The position the next play() starts from, for that play only.
    void setStartPosition(long ticks);
    // In MIDI ticks; 0 when not open. A tune that has ended stands at its length.
    long position();
    // In MIDI ticks: the tick of the tune's last event. Throws MusicError when not open.
    long length() const;

private:
    void requireOpen() const;
    void launch(long from);
    void halt();
    long playingPosition() const;

    Options m_options;
    std::string m_fileName;
    bool m_autoRewind = false;
    long m_startPosition = 0;
    bool m_startPending = false;
    std::unique_ptr<Device> m_device; // set while open
};

} // namespace vortan::platform
