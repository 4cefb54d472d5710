#pragma once

#include "platform/music/MediaPlayer.h"

#include <functional>

class QAction;

namespace vortan {

// The background tune of the main window and its two menu items, "&Musique" (marked while the
// music plays) and "&Pause" (marked while it is paused).
//
// The items are checkable, but their marks are this class's to set: each command sets both marks
// itself once the player has obeyed, whatever Qt toggled when the item was triggered. When
// the player fails, the command stops there with the MusicError and both items show their marks
// from before.
class BackgroundMusic
{
public:
    // Makes both items checkable, "&Musique" marked and "&Pause" not.
    BackgroundMusic(platform::MediaPlayer& player, QAction* musicItem, QAction* pauseItem);

    // At the window's creation: opens "Vortan.mid" from the current folder (else the installed
    // one, see DataFiles.h), with auto-rewind, and plays it. Throws MusicError.
    void start();
    // Called every 50 ms: a tune that has reached its end starts again from the beginning. Does
    // nothing while the player is not open.
    void restartIfEnded();
    // "&Musique": stops the music, or plays it again from the beginning. Throws MusicError.
    void toggleMusic();
    // "&Pause": stops the music where it is, or plays it on from there. Throws MusicError.
    void togglePause();

    bool musicMarked() const { return m_musicMarked; }
    bool pauseMarked() const { return m_pauseMarked; }

private:
    // Runs a command's steps, each player call before the mark it decides, then shows the marks:
    // the new ones, or the old ones when the player refused.
    void command(const std::function<void()>& steps);
    void showMarks();

    platform::MediaPlayer& m_player;
    QAction* m_musicItem;
    QAction* m_pauseItem;
    bool m_musicMarked = true;
    bool m_pauseMarked = false;
};

} // namespace vortan
