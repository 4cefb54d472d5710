// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/music/MediaPlayer.h"

#include <QObject>
#include <functional>
#include <optional>
#include <thread>

class QAction;

namespace vortan {

// The background tune of the main window and its two menu items, "&Musique" (marked while the
// music plays) and "&Pause" (marked while it is paused).
//
// The items are checkable, but their marks are this class's to set: each command sets both marks
// itself once the player has obeyed, whatever Qt toggled when the item was triggered. When
// the player fails, the command stops there with the MusicError and both items show their marks
// from before.
//
// The synthesizer and the soundfont load on a thread of this class's own, so that the window need
// not wait for them. Meanwhile the commands set the marks as if the tune were playing, and once
// loaded the tune starts if "&Musique" is marked then.
class BackgroundMusic
{
public:
    // The slow step of the player's opening, run on the loading thread; `load` is that step alone.
    using Loader = std::function<void(platform::MediaPlayer::Opening&)>;
    static void load(platform::MediaPlayer::Opening& opening) { opening.load(); }

    // Makes both items checkable, "&Musique" marked and "&Pause" not.
    BackgroundMusic(platform::MediaPlayer& player, QAction* musicItem, QAction* pauseItem, Loader loader = load);
    // Waits for a loading under way; the tune it loaded is closed unplayed.
    ~BackgroundMusic();
    BackgroundMusic(const BackgroundMusic&) = delete;
    BackgroundMusic& operator=(const BackgroundMusic&) = delete;

    // At the window's creation, once: checks "Vortan.mid" from the current folder (else the
    // installed one, see DataFiles.h) at once, throwing MusicError, and readies the player with
    // auto-rewind. Nothing slow: the synthesizer and the soundfont wait for startLoading().
    void open();
    // The same with the tune `fileName`, looked up already.
    void open(const QString& fileName);
    // Once open() has succeeded: loads the tune on the loading thread and returns. The tune plays
    // once loaded, from the event loop; a loading that fails is reported then in an error box,
    // and leaves the marks as a failed start does. Does nothing the second time.
    void startLoading();
    // open(), then startLoading().
    void start();
    // Whether the tune opened is not ready yet: to be loaded, or loading.
    bool loading() const { return m_opening.has_value(); }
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
    // The player's commands, which wait for the end of a loading: the marks say then what to do.
    void stopPlayer();
    void playPlayer(bool fromTheStart);
    // On the interface thread, once the loading thread has ended.
    void finishLoading();

    platform::MediaPlayer& m_player;
    QAction* m_musicItem;
    QAction* m_pauseItem;
    Loader m_loader;
    bool m_musicMarked = true;
    bool m_pauseMarked = false;

    // From open() to the end of the loading. The loading thread has m_opening to itself until it
    // is joined, which happens once it has posted finishLoading() to m_receiver (or in the
    // destructor). Destroying m_receiver drops a
    // posted call that has not run.
    std::optional<platform::MediaPlayer::Opening> m_opening;
    std::thread m_thread;
    QObject m_receiver;
};

} // namespace vortan
