// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Music.h"
#include "MusicTestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using vortan::BackgroundMusic;
using vortan::platform::MediaPlayer;
namespace mt = vortan::musictest;
using namespace std::chrono_literals;

namespace {

constexpr int Restarts = 300;

// Two outputs that take the sound faster than real time: the file driver rendering flat out, and
// FluidSynth's own ALSA audio thread on ALSA's null device.
enum class Output
{
    FlatOutFile,
    AlsaNullDevice,
};

std::string Name(const ::testing::TestParamInfo<Output>& info)
{
    return info.param == Output::FlatOutFile ? "FlatOutFile" : "AlsaNullDevice";
}

MediaPlayer::Options OptionsFor(Output output)
{
    MediaPlayer::Options options = mt::FileOutput("/dev/null");
    if (output == Output::FlatOutFile) {
        options.pacing = mt::FlatOutPacing();
    } else {
        // Read when the ALSA library first opens a device, which no earlier test of this program did.
        setenv("ALSA_CONFIG_PATH", VORTAN_ALSA_NULL_CONF, 1);
        options.audioDriver = "alsa";
    }
    return options;
}

class MusicLoops : public ::testing::TestWithParam<Output>
{
};

// The short tune looped hundreds of times by the window's loop tick, every millisecond, with the menu
// commands in between: the commands meet the audio thread's handling of the tune's end as often as
// they can. Nothing may crash, and the position keeps to the rules: within the tune, never going
// back but by a play, standing still while halted before the end.
TEST_P(MusicLoops, HundredsOfRestartsWhileTheTimerAndTheMenuRun)
{
    mt::TempDir dir;
    mt::WriteBytes(dir.path("Vortan.mid"), mt::ReadBytes(VORTAN_SHORT_TUNE));
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.root());
    MediaPlayer player(OptionsFor(GetParam()));
    QAction musique1(QStringLiteral("&Musique"));
    QAction pause1(QStringLiteral("&Pause"));
    BackgroundMusic music(player, &musique1, &pause1);
    const int refusedBefore = mt::RefusedPlayerCommands();
    music.start();
    std::filesystem::current_path(previous); // the tune's file is read by then
    ASSERT_TRUE(mt::WaitFor([&] {
        QCoreApplication::processEvents(); // the end of the loading comes through the event loop
        return !music.loading();
    }));
    ASSERT_TRUE(player.isOpen());
    const long length = player.length();

    int restarts = 0;
    long ticks = 0;
    long last = player.position(); // where the last step left the tune
    long halted = -1;              // where a command halted it, while halted
    const auto observe = [&](const char* when) {
        const long now = player.position();
        EXPECT_GE(now, 0) << when;
        EXPECT_LE(now, length) << when;
        EXPECT_GE(now, last) << when << ": went back without a play";
        if (halted >= 0 && halted < length) {
            EXPECT_EQ(now, halted) << when << ": moved while halted";
        }
        return now;
    };
    // Each command may start the tune anew: the position is taken afresh after it.
    const auto command = [&](void (BackgroundMusic::*click)(), bool halts) {
        (music.*click)();
        last = player.position();
        halted = halts ? last : -1;
    };

    QEventLoop loop;
    QTimer timer2;
    timer2.setInterval(1ms);
    QObject::connect(&timer2, &QTimer::timeout, [&] {
        observe("before the tick");
        // The tune may end between that look and the tick's own: whether the tick played it again
        // is what the player was told.
        const int startsBefore = mt::PlayerStarts();
        music.restartIfEnded();
        if (mt::PlayerStarts() != startsBefore) {
            ++restarts; // the tick played the tune again
            last = player.position();
            halted = -1;
        } else {
            last = observe("after the tick");
        }
        switch (++ticks % 40) {
        case 10:
        case 25:
            command(ticks % 40 == 10 ? &BackgroundMusic::togglePause : &BackgroundMusic::toggleMusic, true);
            EXPECT_FALSE(music.musicMarked());
            EXPECT_EQ(music.pauseMarked(), ticks % 40 == 10);
            break;
        case 15:
        case 30:
            command(ticks % 40 == 15 ? &BackgroundMusic::togglePause : &BackgroundMusic::toggleMusic, false);
            EXPECT_TRUE(music.musicMarked());
            EXPECT_FALSE(music.pauseMarked());
            break;
        }
        if (restarts == Restarts || ::testing::Test::HasFailure()) {
            loop.quit();
        }
    });
    timer2.start();
    QTimer::singleShot(100s, &loop, [&] {
        ADD_FAILURE() << "only " << restarts << " restarts";
        loop.quit();
    });
    loop.exec();
    timer2.stop();
    std::printf("%d restarts in %ld ticks\n", restarts, ticks);
    EXPECT_EQ(restarts, Restarts);
    EXPECT_EQ(mt::RefusedPlayerCommands(), refusedBefore);

    if (halted < 0) {
        // A restart may have played the tune while it was paused; resuming first makes the pause
        // command halt it.
        if (music.pauseMarked()) {
            command(&BackgroundMusic::togglePause, false);
        }
        command(&BackgroundMusic::togglePause, true);
    }
    mt::Pause(20ms);
    observe("halted at the end");
}

INSTANTIATE_TEST_SUITE_P(Outputs, MusicLoops, ::testing::Values(Output::FlatOutFile, Output::AlsaNullDevice), Name);

} // namespace
