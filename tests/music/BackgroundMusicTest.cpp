// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Music.h"
#include "MusicTestSupport.h"
#include "platform/widgets/MessageBoxes.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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

// Holds the loading thread before it loads, while closed. The fixture opens it for good before the
// music is destroyed, so no test leaves the thread waiting; the wait is bounded all the same, so a
// start() that waits for its own loading fails rather than hangs.
class Gate
{
public:
    void close()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_open = false;
    }
    void open()
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_open = true;
        }
        m_signal.notify_all();
    }
    // On the loading thread.
    void pass()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_signal.wait_for(lock, std::chrono::seconds(10), [this] { return m_open; });
        ++m_passes;
    }
    int passes()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_passes;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_signal;
    bool m_open = true;
    int m_passes = 0;
};

// The program's own loading, once past the gate.
BackgroundMusic::Loader Through(const std::shared_ptr<Gate>& gate)
{
    return [gate](MediaPlayer::Opening& opening) {
        gate->pass();
        opening.load();
    };
}

// The boxes shown while the fixture runs: the music shows one on its own when a loading fails.
class RecordedBoxes : public vortan::platform::MessageBoxes
{
public:
    void attention(const QString& text) override { record(text); }
    bool attentionYesNo(const QString& text) override { return record(text); }
    void error(const QString& text, const QString&) override { record(text); }
    bool confirmation(const QString& text) override { return record(text); }
    void message(const QString& text) override { record(text); }
    void applicationError(const QString& text) override { applicationErrors.push_back(text.toStdString()); }

    std::vector<std::string> applicationErrors;
    std::vector<std::string> others;

private:
    bool record(const QString& text)
    {
        others.push_back(text.toStdString());
        return false;
    }
};

// The MusicError text `action` throws, empty when it throws none.
template <typename Action> std::string ErrorOf(Action action)
{
    try {
        action();
    } catch (const MusicError& error) {
        return error.what();
    }
    return {};
}

// Lets the event loop run until `music` has no loading under way.
bool Loaded(const BackgroundMusic& music)
{
    return mt::WaitFor([&] {
        QCoreApplication::processEvents();
        return !music.loading();
    });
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
        vortan::platform::SetMessageBoxes(&m_boxes);
    }

    void TearDown() override
    {
        EXPECT_TRUE(m_boxes.others.empty());
        vortan::platform::SetMessageBoxes(nullptr);
        std::filesystem::current_path(m_previous);
    }

    // Before the members go: a closed gate would hold the music's destruction.
    ~BackgroundMusicTest() override { m_gate->open(); }

    // Starts the music and waits for the tune to be loaded.
    bool startAndLoad()
    {
        m_music.start();
        return Loaded(m_music) && m_player.isOpen();
    }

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
    RecordedBoxes m_boxes;
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
    BackgroundMusic m_music{m_player, &m_musique1, &m_pause1, Through(m_gate)};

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

    ASSERT_TRUE(startAndLoad());
    EXPECT_EQ(m_gate->passes(), 1);
    EXPECT_EQ(m_player.fileName(), "Vortan.mid");
    EXPECT_TRUE(m_player.autoRewind());
    EXPECT_TRUE(mt::WaitFor([&] { return m_player.position() > 0; }));
    expectMarks(true, false);
    EXPECT_TRUE(m_boxes.applicationErrors.empty());
}

class MenuCommands : public BackgroundMusicTest, public ::testing::WithParamInterface<std::tuple<Row, Way>>
{
};

TEST_P(MenuCommands, SetTheMarksAndMoveThePlayer)
{
    const auto [row, way] = GetParam();
    ASSERT_TRUE(startAndLoad());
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
    ASSERT_TRUE(startAndLoad());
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
    EXPECT_FALSE(m_music.loading()) << "reported at once, before any loading";
    EXPECT_EQ(m_gate->passes(), 0);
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

// The window is shown without waiting for the synthesizer and the soundfont: start() returns while
// they are still to load, and the tune plays once they are.
TEST_F(BackgroundMusicTest, StartReturnsBeforeTheLoadingAndPlaysOnceLoaded)
{
    const int startsBefore = mt::PlayerStarts();
    m_gate->close();
    m_music.start(); // loading here would wait at the closed gate
    EXPECT_EQ(m_gate->passes(), 0) << "start() waited for the loading";
    EXPECT_TRUE(m_music.loading());
    EXPECT_FALSE(m_player.isOpen());
    expectMarks(true, false);
    m_music.restartIfEnded(); // nothing to look after yet
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_player.isOpen());
    EXPECT_EQ(mt::PlayerStarts(), startsBefore);

    m_gate->open();
    ASSERT_TRUE(Loaded(m_music));
    EXPECT_TRUE(m_player.isOpen());
    EXPECT_EQ(m_gate->passes(), 1);
    EXPECT_EQ(mt::PlayerStarts(), startsBefore + 1);
    EXPECT_TRUE(mt::WaitFor([&] { return m_player.position() > 0; }));
    expectMarks(true, false);
    EXPECT_TRUE(m_boxes.applicationErrors.empty());
}

// When the commands come: after open() alone (the window has not shown yet), or while loading.
enum class Phase
{
    Opened,
    Loading,
};

std::ostream& operator<<(std::ostream& out, Phase phase)
{
    return out << (phase == Phase::Opened ? "Opened" : "Loading");
}

// The same commands as from playing, given before the tune has loaded: the same marks, and once
// loaded the tune starts from the beginning if the marks say it plays, and not at all if they say
// it is halted.
class MenuCommandsWhileLoading : public BackgroundMusicTest,
                                 public ::testing::WithParamInterface<std::tuple<Row, Way, Phase>>
{
};

TEST_P(MenuCommandsWhileLoading, SetTheMarksAndDecideTheStart)
{
    const auto [row, way, phase] = GetParam();
    const int startsBefore = mt::PlayerStarts();
    m_gate->close();
    if (phase == Phase::Opened) {
        m_gate->open(); // nothing may load before startLoading(), gate or not
        m_music.open();
    } else {
        m_music.start();
    }
    ASSERT_EQ(m_gate->passes(), 0) << "the loading began too early";
    for (const char* which = row.commands; *which != '\0'; ++which) {
        ASSERT_EQ(command(*which, way), "") << "command " << *which;
    }
    expectMarks(row.music, row.pause);
    ASSERT_TRUE(m_music.loading());
    EXPECT_FALSE(m_player.isOpen());
    if (phase == Phase::Opened) {
        QCoreApplication::processEvents();
        EXPECT_EQ(m_gate->passes(), 0) << "the loading began before startLoading()";
        m_gate->close();
        m_music.startLoading();
        m_music.startLoading(); // the second call does nothing
    }

    m_gate->open();
    ASSERT_TRUE(Loaded(m_music));
    ASSERT_TRUE(m_player.isOpen());
    expectMarks(row.music, row.pause);
    if (row.motion == Motion::Halted) {
        mt::Pause(150ms);
        EXPECT_EQ(mt::PlayerStarts(), startsBefore) << "the tune must not start";
        EXPECT_EQ(m_player.position(), 0);
    } else {
        EXPECT_EQ(mt::PlayerStarts(), startsBefore + 1);
        EXPECT_TRUE(mt::WaitFor([&] { return m_player.position() > 60; }));
    }

    // The next "&Musique" finds the player as the marks say: it stops a playing tune, starts a halted one.
    ASSERT_EQ(command('M', way), "");
    expectMarks(!row.music, false);
    if (row.music) {
        const long halted = m_player.position();
        mt::Pause(100ms);
        EXPECT_EQ(m_player.position(), halted);
    } else {
        EXPECT_TRUE(mt::WaitFor([&] { return m_player.position() > 60; }));
    }
}

INSTANTIATE_TEST_SUITE_P(WhileLoading, MenuCommandsWhileLoading,
                         ::testing::Combine(::testing::ValuesIn(Rows), ::testing::Values(Way::Call, Way::Trigger),
                                            ::testing::Values(Phase::Opened, Phase::Loading)));

// A soundfont that is missing is reported by start() itself, as a missing tune is; one that is there
// but cannot be loaded, in a box once the loading has ended. Either way the music stays off: the
// marks are those of a failed start, whatever was pressed meanwhile, and the commands are refused.
struct SoundFontCase
{
    const char* name;
    bool present; // a file that is not a soundfont, or none
};

class SoundFontFailures : public BackgroundMusicTest, public ::testing::WithParamInterface<SoundFontCase>
{
};

TEST_P(SoundFontFailures, LeaveTheMusicOffWithTheUsualText)
{
    const std::string text = "Aucune banque de sons General MIDI n'a été trouvée";
    const SoundFontCase& row = GetParam();
    MediaPlayer::Options options = mt::FileOutput(m_dir.path("failed.wav"));
    options.soundFont = m_dir.path("banque.sf2");
    if (row.present) {
        const std::string notABank = "pas une banque de sons\n";
        mt::WriteBytes(options.soundFont, std::vector<std::uint8_t>(notABank.begin(), notABank.end()));
    }
    MediaPlayer player(options);
    QAction musique1(QStringLiteral("&Musique"));
    QAction pause1(QStringLiteral("&Pause"));
    BackgroundMusic music(player, &musique1, &pause1, Through(m_gate));
    const auto marks = [&] { return std::make_pair(music.musicMarked(), musique1.isChecked()); };

    m_gate->close();
    EXPECT_EQ(ErrorOf([&] { music.start(); }), row.present ? "" : text);
    EXPECT_EQ(music.loading(), row.present);
    if (row.present) {
        EXPECT_EQ(ErrorOf([&] { music.toggleMusic(); }), ""); // taken while loading
        EXPECT_EQ(marks(), std::make_pair(false, false));
        EXPECT_TRUE(m_boxes.applicationErrors.empty()) << "not before the loading ends";
        m_gate->open();
        ASSERT_TRUE(Loaded(music));
        EXPECT_EQ(m_boxes.applicationErrors, std::vector<std::string>{text});
    } else {
        EXPECT_TRUE(m_boxes.applicationErrors.empty()) << "start()'s caller reports it";
    }
    EXPECT_FALSE(player.isOpen());
    EXPECT_EQ(marks(), std::make_pair(true, true));
    EXPECT_FALSE(music.pauseMarked());
    EXPECT_FALSE(pause1.isChecked());
    EXPECT_EQ(ErrorOf([&] { music.toggleMusic(); }), NotOpen);
    EXPECT_EQ(ErrorOf([&] { music.togglePause(); }), NotOpen);
    EXPECT_EQ(marks(), std::make_pair(true, true));
}

INSTANTIATE_TEST_SUITE_P(Loading, SoundFontFailures,
                         ::testing::Values(SoundFontCase{"Missing", false}, SoundFontCase{"NotASoundFont", true}),
                         [](const ::testing::TestParamInfo<SoundFontCase>& row) {
                             return std::string(row.param.name);
                         });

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
