#include "Music.h"
#include "MusicTestSupport.h"

#include <QAction>
#include <QGuiApplication>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using vortan::BackgroundMusic;
using vortan::platform::MediaPlayer;
using vortan::platform::MusicError;
namespace mt = vortan::musictest;
using namespace std::chrono_literals;

namespace {

using mt::NotOpen;
using mt::ShortTune;

// How a menu command reaches the class: a direct call, or the item triggered as a click does it,
// which toggles the item's mark first.
enum class Way
{
    Call,
    Trigger,
};

enum class Motion
{
    Halted,       // stays where the first command stopped it
    FromTheStart, // plays again from the beginning
    Resumes,      // plays on from where the first command stopped it
};

struct Row
{
    const char* commands; // from playing: M for "&Musique", P for "&Pause"
    bool music;           // the marks after the last command
    bool pause;
    Motion motion;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.commands;
}

class BackgroundMusicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mt::WriteBytes(m_dir.path("Vortan.mid"), mt::ReadBytes(ShortTune));
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_dir.root()); // the program starts in its data folder
        QObject::connect(&m_musique1, &QAction::triggered, [this] { record([this] { m_music.toggleMusic(); }); });
        QObject::connect(&m_pause1, &QAction::triggered, [this] { record([this] { m_music.togglePause(); }); });
    }

    void TearDown() override { std::filesystem::current_path(m_previous); }

    // Runs "&Musique" (M) or "&Pause" (P); returns the MusicError text, empty when there is none.
    std::string command(char which, Way way)
    {
        m_error.clear();
        QAction& item = which == 'M' ? m_musique1 : m_pause1;
        if (way == Way::Trigger) {
            item.trigger();
        } else {
            record([&] { which == 'M' ? m_music.toggleMusic() : m_music.togglePause(); });
        }
        return m_error;
    }

    void expectMarks(bool music, bool pause)
    {
        EXPECT_EQ(m_musique1.isChecked(), music);
        EXPECT_EQ(m_music.musicMarked(), music);
        EXPECT_EQ(m_pause1.isChecked(), pause);
        EXPECT_EQ(m_music.pauseMarked(), pause);
    }

    mt::TempDir m_dir;
    std::filesystem::path m_previous;
    MediaPlayer m_player{mt::FileOutput(m_dir.path("out.wav"))};
    QAction m_musique1{QStringLiteral("&Musique")};
    QAction m_pause1{QStringLiteral("&Pause")};
    BackgroundMusic m_music{m_player, &m_musique1, &m_pause1};

private:
    template <typename Action> void record(Action action)
    {
        try {
            action();
        } catch (const MusicError& error) {
            m_error = error.what();
        }
    }

    std::string m_error;
};

TEST_F(BackgroundMusicTest, StartsPlayingTheTuneOfTheCurrentFolder)
{
    EXPECT_TRUE(m_musique1.isCheckable());
    EXPECT_TRUE(m_pause1.isCheckable());
    expectMarks(true, false);

    m_music.start();
    EXPECT_TRUE(m_player.isOpen());
    EXPECT_EQ(m_player.fileName(), "Vortan.mid");
    EXPECT_TRUE(m_player.autoRewind());
    EXPECT_TRUE(mt::WaitFor([&] { return m_player.position() > 0; }));
    expectMarks(true, false);
}

class MenuCommands : public BackgroundMusicTest, public ::testing::WithParamInterface<std::tuple<Row, Way>>
{
};

TEST_P(MenuCommands, SetTheMarksAndMoveThePlayer)
{
    const auto [row, way] = GetParam();
    m_music.start();
    ASSERT_TRUE(mt::WaitFor([&] { return m_player.position() >= 300; }));

    long halted = -1;
    for (const char* which = row.commands; *which != '\0'; ++which) {
        ASSERT_EQ(command(*which, way), "") << "command " << *which;
        if (halted < 0) {
            halted = m_player.position();
            ASSERT_GE(halted, 300);
            ASSERT_LT(halted, m_player.length());
        }
    }
    expectMarks(row.music, row.pause);

    const long now = m_player.position();
    switch (row.motion) {
    case Motion::Halted:
        EXPECT_EQ(now, halted);
        mt::Pause(100ms);
        EXPECT_EQ(m_player.position(), halted);
        break;
    case Motion::FromTheStart:
        EXPECT_LT(now, halted);
        EXPECT_TRUE(mt::WaitFor([&] { return m_player.position() > now + 60; }));
        break;
    case Motion::Resumes:
        EXPECT_GE(now, halted);
        EXPECT_TRUE(mt::WaitFor([&] { return m_player.position() > halted + 60; }));
        break;
    }
}

const Row Rows[] = {
    {"M", false, false, Motion::Halted},       {"P", false, true, Motion::Halted},
    {"MM", true, false, Motion::FromTheStart}, {"MP", false, true, Motion::Halted},
    {"PM", true, false, Motion::FromTheStart}, {"PP", true, false, Motion::Resumes},
    {"MPP", true, false, Motion::Resumes},     {"PPP", false, true, Motion::Halted},
};

INSTANTIATE_TEST_SUITE_P(FromPlaying, MenuCommands,
                         ::testing::Combine(::testing::ValuesIn(Rows), ::testing::Values(Way::Call, Way::Trigger)));

TEST_F(BackgroundMusicTest, TheTimerRestartsTheTuneOnTheTickAfterItsEnd)
{
    m_music.start();
    const long length = m_player.length();
    m_player.setStartPosition(length - 240);
    m_player.play();

    bool restarted = false;
    ASSERT_TRUE(mt::WaitFor([&] {
        const long before = m_player.position();
        m_music.restartIfEnded();
        const long after = m_player.position();
        if (before == length) {
            EXPECT_LT(after, length - 240) << "the tick at the end starts the tune again";
            restarted = true;
        } else {
            EXPECT_GE(after, before) << "a tick before the end leaves the tune alone";
        }
        return restarted;
    }));
    EXPECT_TRUE(mt::WaitFor([&] { return m_player.position() > 60 && m_player.position() < length; }));
    expectMarks(true, false);
}

TEST_F(BackgroundMusicTest, WithoutAnOpenPlayerNothingMoves)
{
    std::filesystem::remove(m_dir.path("Vortan.mid"));
    std::string text;
    try {
        m_music.start();
    } catch (const MusicError& error) {
        text = error.what();
    }
    EXPECT_EQ(text, "Le fichier musical « Vortan.mid » est introuvable");
    EXPECT_FALSE(m_player.isOpen());
    expectMarks(true, false);

    for (int tick = 0; tick < 3; ++tick) {
        m_music.restartIfEnded(); // no error, nothing to do
    }
    EXPECT_FALSE(m_player.isOpen());

    for (const Way way : {Way::Call, Way::Trigger}) {
        for (const char which : {'M', 'P', 'M', 'P'}) {
            SCOPED_TRACE(std::string(1, which) + (way == Way::Call ? " called" : " triggered"));
            EXPECT_EQ(command(which, way), NotOpen);
            expectMarks(true, false);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
