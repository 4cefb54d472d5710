// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Music.h"

#include "DataFiles.h"
#include "platform/widgets/MessageBoxes.h"

#include <QAction>
#include <QFile>
#include <QMetaObject>
#include <utility>

namespace vortan {

BackgroundMusic::BackgroundMusic(platform::MediaPlayer& player, QAction* musicItem, QAction* pauseItem, Loader loader)
    : m_player(player), m_musicItem(musicItem), m_pauseItem(pauseItem), m_loader(std::move(loader))
{
    m_musicItem->setCheckable(true);
    m_pauseItem->setCheckable(true);
    showMarks();
}

BackgroundMusic::~BackgroundMusic()
{
    if (m_thread.joinable()) {
        m_thread.join(); // the loading is bounded: it ends without being told
    }
}

// A triggered checkable item has already toggled its own mark: every command ends by putting the
// recorded marks back, the changed ones after success, the old ones after a failure.
void BackgroundMusic::showMarks()
{
    m_musicItem->setChecked(m_musicMarked);
    m_pauseItem->setChecked(m_pauseMarked);
}

void BackgroundMusic::open()
{
    const QString tune = QStringLiteral("Vortan.mid");
    open(WithInstalledFallback(tune, tune));
}

void BackgroundMusic::open(const QString& fileName)
{
    m_player.setFileName(QFile::encodeName(fileName).toStdString());
    m_player.setAutoRewind(true);
    m_opening.emplace(m_player.beginOpen());
}

void BackgroundMusic::startLoading()
{
    if (!m_opening || m_thread.joinable())
        return;
    m_thread = std::thread([this] {
        m_loader(*m_opening);
        QMetaObject::invokeMethod(
            &m_receiver, [this] { finishLoading(); }, Qt::QueuedConnection);
    });
}

void BackgroundMusic::start()
{
    open();
    startLoading();
}

void BackgroundMusic::finishLoading()
{
    m_thread.join(); // it has nothing left to do but end
    platform::MediaPlayer::Opening opening = std::move(*m_opening);
    m_opening.reset();
    try {
        m_player.finishOpen(std::move(opening));
    } catch (const platform::MusicError& error) {
        // As when the start itself fails: the marks as they were at first, and the commands refused.
        m_musicMarked = true;
        m_pauseMarked = false;
        showMarks();
        platform::Boxes().applicationError(QString::fromUtf8(error.what()));
        return;
    }
    if (m_musicMarked) {
        m_player.play();
    }
}

void BackgroundMusic::restartIfEnded()
{
    if (!m_player.isOpen()) {
        return; // the music could not start, or is loading: nothing to look after
    }
    const long position = m_player.position();
    if (position == m_player.length()) {
        m_player.play();
    }
}

void BackgroundMusic::command(const std::function<void()>& steps)
{
    try {
        steps();
    } catch (...) {
        showMarks();
        throw;
    }
    showMarks();
}

void BackgroundMusic::stopPlayer()
{
    if (!loading()) {
        m_player.stop();
    }
}

void BackgroundMusic::playPlayer(bool fromTheStart)
{
    if (loading()) {
        return; // not played yet: it starts from the beginning in any case
    }
    if (fromTheStart) {
        m_player.setStartPosition(0);
        m_player.setAutoRewind(true);
    }
    m_player.play();
}

void BackgroundMusic::toggleMusic()
{
    command([this] {
        if (m_musicMarked) {
            stopPlayer();
            m_musicMarked = false;
        } else {
            playPlayer(true);
            m_musicMarked = true;
        }
        m_pauseMarked = false;
    });
}

void BackgroundMusic::togglePause()
{
    command([this] {
        if (!m_pauseMarked) {
            stopPlayer();
            m_musicMarked = false;
            m_pauseMarked = true;
        } else {
            playPlayer(false);
            m_musicMarked = true;
            m_pauseMarked = false;
        }
    });
}

} // namespace vortan
