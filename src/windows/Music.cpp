#include "Music.h"

#include "DataFiles.h"

#include <QAction>
#include <QFile>

namespace vortan {

BackgroundMusic::BackgroundMusic(platform::MediaPlayer& player, QAction* musicItem, QAction* pauseItem)
    : m_player(player), m_musicItem(musicItem), m_pauseItem(pauseItem)
{
    m_musicItem->setCheckable(true);
    m_pauseItem->setCheckable(true);
    showMarks();
}

// A triggered checkable item has already toggled its own mark: every command ends by putting the
// recorded marks back, the changed ones after success, the old ones after a failure.
void BackgroundMusic::showMarks()
{
    m_musicItem->setChecked(m_musicMarked);
    m_pauseItem->setChecked(m_pauseMarked);
}

void BackgroundMusic::start()
{
    const QString tune = QStringLiteral("Vortan.mid");
    m_player.setFileName(QFile::encodeName(WithInstalledFallback(tune, tune)).toStdString());
    m_player.setAutoRewind(true);
    m_player.open();
    m_player.play();
}

void BackgroundMusic::restartIfEnded()
{
    if (!m_player.isOpen()) {
        return; // the music could not start: nothing to look after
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

void BackgroundMusic::toggleMusic()
{
    command([this] {
        if (m_musicMarked) {
            m_player.stop();
            m_musicMarked = false;
        } else {
            m_player.setStartPosition(0);
            m_player.setAutoRewind(true);
            m_player.play();
            m_musicMarked = true;
        }
        m_pauseMarked = false;
    });
}

void BackgroundMusic::togglePause()
{
    command([this] {
        if (!m_pauseMarked) {
            m_player.stop();
            m_musicMarked = false;
            m_pauseMarked = true;
        } else {
            m_player.play();
            m_musicMarked = true;
            m_pauseMarked = false;
        }
    });
}

} // namespace vortan
