#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace vortan::platform {

// A failure of the music device, in French, without a final full stop: the caller's error box adds it.
class MusicError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Plays one MIDI file over FluidSynth, with the commands of a media player: open, play, stop, seek
// by start position, position and length in MIDI ticks. Playback runs in an audio thread; the
// commands are made from one thread (the user interface's) and never meet the audio thread inside
// FluidSynth's player.
class MediaPlayer
{
public:
    struct Options
    {
        // A FluidSynth audio driver; empty tries the desktop's sound server, then ALSA.
        std::string audioDriver;
        // Where the "file" driver writes what it renders (a .wav name gives a WAV file).
        std::string audioFile;
        // The "file" driver plays in real time; false renders as fast as the machine allows, for
        // tests that need many tunes in little time.
        bool realTime = true;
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

    // Loads the file and the soundfont and opens the audio output; throws MusicError.
    void open();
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
    struct Device;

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
