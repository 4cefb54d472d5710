#include "Music.h"

#include "DataFiles.h"

#include <QAction>
#include <QFile>

namespace vortan {

BackgroundMusic::BackgroundMusic(platform::MediaPlayer& player, QAction* musique1, QAction* pause1)
    : m_player(player), m_musique1(musique1), m_pause1(pause1)
{
    m_musique1->setCheckable(true);
    m_pause1->setCheckable(true);
    showMarks();
}

// A triggered checkable item has already toggled its own mark: every command ends by putting the
// recorded marks back, the changed ones after success, the old ones after a failure.
void BackgroundMusic::showMarks()
{
    m_musique1->setChecked(m_musicMarked);
    m_pause1->setChecked(m_pauseMarked);
}

void BackgroundMusic::start()
{
    const QString tune = QStringLiteral("Vortan.mid");
    m_player.setFileName(QFile::encodeName(WithInstalledFallback(tune, tune)).toStdString());
    m_player.setAutoRewind(true);
    m_player.open();
    m_player.play();
}

void BackgroundMusic::timer2Timer()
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

void BackgroundMusic::musique1Click()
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

void BackgroundMusic::pause1Click()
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
