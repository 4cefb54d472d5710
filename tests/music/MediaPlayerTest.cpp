// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/music/MediaPlayer.h"

#include "MusicTestSupport.h"
#include "platform/music/MidiFile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using vortan::platform::MediaPlayer;
using vortan::platform::MidiLength;
using vortan::platform::MusicError;
namespace mt = vortan::musictest;
using namespace std::chrono_literals;

namespace {

using mt::ShortTune;
// The build supplies this path as a string macro. Tests that wait for a tune to reach its end use
// the much shorter ShortTune instead.
const std::string Tune = VORTAN_TUNE;
using mt::NotOpen;
// In ticks: 1440. The tune lasts 1.5 s, so 960 ticks pass each second and a pause of 150 ms is
// worth about 144 ticks.
constexpr long ShortTuneLength = 3 * 480; // three quarter notes

// The MusicError text `action` throws, empty when it throws none.
std::string ErrorOf(const std::function<void()>& action)
{
    // Other exception types are let through, so they fail the test instead of passing for an empty
    // text.
    try {
        action();
    } catch (const MusicError& error) {
        return error.what();
    }
    return {};
}

// Each test gets a player already open on ShortTune and halted at 0, whose sound goes into a file
// of its own folder.
class MediaPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_player.setFileName(ShortTune);
        m_player.open();
        // A fatal failure here makes GoogleTest skip the test body, so the tests need not check
        // the opening again.
        ASSERT_TRUE(m_player.isOpen());
        // The count is kept outside the player, so a test compares it with this starting value
        // instead of with zero. It is taken after open(), so what the opening itself did is left
        // out.
        m_refusedBefore = mt::RefusedPlayerCommands();
    }

    // Whether FluidSynth took every player command since the player was opened.
    bool noCommandRefused() const { return mt::RefusedPlayerCommands() == m_refusedBefore; }

    // Waits for the position to reach `tick`, checking that it never goes back meanwhile.
    bool playsOnTo(long tick)
    {
        long last = m_player.position();
        bool steady = true;
        const bool reached = mt::WaitFor([&] {
            // Read once per poll, so that the order check and the returned answer judge the same
            // position.
            const long now = m_player.position();
            // Standing still is allowed, and one step back keeps this false for the rest of the
            // wait.
            steady = steady && now >= last;
            last = now;
            return now >= tick;
        });
        // A step back is recorded as a failure here, while the returned value tells only whether
        // the tick was reached before the wait gave up.
        EXPECT_TRUE(steady) << "the position went back";
        return reached;
    }

    // Declared before the player, which needs its path when built. Members are destroyed in
    // reverse order, so the folder also outlives the player writing into it.
    mt::TempDir m_dir;
    MediaPlayer m_player{mt::FileOutput(m_dir.path("out.wav"))};
    int m_refusedBefore = 0;
};

TEST(MediaPlayerOpen, FailuresSayWhyInFrench)
{
    mt::TempDir dir;
    const std::vector<std::uint8_t> tune = mt::ReadBytes(ShortTune);
    mt::WriteBytes(dir.path("Texte.mid"), {'d', 'o', 'r', 'e', 'm', 'i'});
    // The first half of a good tune: it begins as a MIDI file must and then breaks off, whereas
    // Texte.mid is wrong from its first byte.
    mt::WriteBytes(dir.path("Coupé.mid"), std::vector<std::uint8_t>(tune.begin(), tune.begin() + tune.size() / 2));
    const MediaPlayer::Options output = mt::FileOutput(dir.path("out.wav"));
    MediaPlayer::Options noSoundFont = output;
    noSoundFont.soundFont = dir.path("absente.sf2");
    MediaPlayer::Options notASoundFont = output;
    // This file exists, so the check for presence passes and only loading it as a soundfont can
    // fail. The path above names no file and is refused earlier.
    notASoundFont.soundFont = dir.path("Texte.mid");
    MediaPlayer::Options unwritable = output;
    // The folder "absent" is not created, so the output file cannot be created in it either.
    unwritable.audioFile = dir.path("absent/out.wav");
    MediaPlayer::Options unknownDriver = output;
    unknownDriver.audioDriver = "aucun";

    // Found at once, by beginOpen(), or only by the loading, through finishOpen().
    enum Step
    {
        AtOnce,
        Loading,
    };
    struct Case
    {
        std::string file;
        MediaPlayer::Options options;
        std::string text;
        // Tells which call must throw when the opening is done in steps. open() runs them all, so
        // it gives the same text for both values.
        Step step;
    };
    // The message quotes the name exactly as given to setFileName(), here with its whole path.
    const auto fileText = [](const std::string& name, const std::string& what) {
        return "Le fichier musical « " + name + " » " + what;
    };
    // The folder itself stands for something that exists but cannot be read as a file, which has a
    // different text from a missing one.
    const Case cases[] = {
        {dir.path("Vortan.mid"), output, fileText(dir.path("Vortan.mid"), "est introuvable"), AtOnce},
        {dir.root(), output, fileText(dir.root(), "ne peut pas être lu"), AtOnce},
        {dir.path("Texte.mid"), output, fileText(dir.path("Texte.mid"), "n'est pas un fichier MIDI lisible"), AtOnce},
        {dir.path("Coupé.mid"), output, fileText(dir.path("Coupé.mid"), "n'est pas un fichier MIDI lisible"), AtOnce},
        {ShortTune, noSoundFont, "Aucune banque de sons General MIDI n'a été trouvée", AtOnce},
        {ShortTune, notASoundFont, "Aucune banque de sons General MIDI n'a été trouvée", Loading},
        {ShortTune, unwritable, "Aucun périphérique audio n'a pu être ouvert", Loading},
        {ShortTune, unknownDriver, "Aucun périphérique audio n'a pu être ouvert", Loading},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MediaPlayer player(c.options);
        player.setFileName(c.file);
        EXPECT_EQ(ErrorOf([&] { player.open(); }), c.text);
        EXPECT_FALSE(player.isOpen());
        // A failed opening leaves the player closed, so a command is refused with the general text
        // and not with the reason of the failure.
        EXPECT_EQ(ErrorOf([&] { player.play(); }), NotOpen);

        // The same in steps.
        std::optional<MediaPlayer::Opening> opening;
        // When beginOpen() throws, emplace() is never reached and the optional stays empty, so
        // has_value() below shows which step failed.
        EXPECT_EQ(ErrorOf([&] { opening.emplace(player.beginOpen()); }), c.step == AtOnce ? c.text : "");
        ASSERT_EQ(opening.has_value(), c.step == Loading);
        if (opening) {
            // Called outside ErrorOf() because load() does not throw for these failures: the
            // opening keeps the outcome, and finishOpen() throws it on the player's side.
            opening->load();
            EXPECT_EQ(ErrorOf([&] { player.finishOpen(std::move(*opening)); }), c.text);
        }
        EXPECT_FALSE(player.isOpen());
    }
}

// A machine with no sound output at all: no sound server, no sound card. The tune still opens and
// moves on in time, unheard, with no error for the start-up to show.
TEST(MediaPlayerOpen, WithoutAnySoundOutputPlaysUnheard)
{
    mt::TempDir dir;
    const std::string nothing = "# no device at all\n";
    mt::WriteBytes(dir.path("asound.conf"), std::vector<std::uint8_t>(nothing.begin(), nothing.end()));
    ::setenv("ALSA_CONFIG_PATH", dir.path("asound.conf").c_str(), 1); // no ALSA device, not even "default"
    ::setenv("PULSE_SERVER", ("unix:" + dir.path("no-pulse")).c_str(), 1);
    ::setenv("PIPEWIRE_REMOTE", dir.path("no-pipewire").c_str(), 1);
    ::setenv("PULSE_RUNTIME_PATH", dir.path("no-runtime").c_str(), 1);
    // Built with the default options, unlike the other players here, so that the search for a
    // sound device really takes place. The variables must be set before this.
    MediaPlayer player;
    player.setFileName(ShortTune);
    EXPECT_EQ(ErrorOf([&] { player.open(); }), "");
    ASSERT_TRUE(player.isOpen());
    player.play();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (player.position() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GT(player.position(), 0);
    // Closed while the variables still hold, so the player's whole life is spent without a device.
    player.close();
    for (const char* name : {"ALSA_CONFIG_PATH", "PULSE_SERVER", "PIPEWIRE_REMOTE", "PULSE_RUNTIME_PATH"}) {
        ::unsetenv(name);
    }
}

// Until finishOpen(), the player stays as it was: open on its tune, and playing it.
TEST(MediaPlayerOpen, InStepsTheOldTunePlaysOnUntilTheNewIsReady)
{
    MediaPlayer player(mt::FileOutput("/dev/null")); // both tunes' devices write there for a while
    player.setFileName(ShortTune);
    player.open();
    player.play();

    // A new name does not disturb the open tune. It counts from the next opening on, which is why
    // length() below still gives that of ShortTune.
    player.setFileName(Tune);
    MediaPlayer::Opening opening = player.beginOpen();
    // The thread works on the opening by reference, so it must be joined before the opening is
    // moved into finishOpen().
    std::thread loading([&] { opening.load(); });
    loading.join();
    EXPECT_TRUE(player.isOpen());
    EXPECT_EQ(player.length(), ShortTuneLength);
    // This holds even if the short tune has already ended, since the position then stands at its
    // end and not at 0.
    EXPECT_TRUE(mt::WaitFor([&] { return player.position() > 0; }));

    player.finishOpen(std::move(opening));
    ASSERT_TRUE(player.isOpen());
    const auto tune = mt::TuneFactsOf(mt::ReadBytes(Tune));
    ASSERT_TRUE(tune);
    EXPECT_EQ(player.length(), tune->length);
    // The new tune is open but halted at its start: the playing state of the old one is not
    // carried over, and a new play() is needed.
    EXPECT_EQ(player.position(), 0);
    player.play();
    EXPECT_TRUE(mt::WaitFor([&] { return player.position() > 0; }));
}

TEST(MediaPlayerOpen, CommandsNeedAnOpenPlayer)
{
    mt::TempDir dir;
    MediaPlayer never(mt::FileOutput(dir.path("never.wav")));
    MediaPlayer closed(mt::FileOutput(dir.path("closed.wav")));
    closed.setFileName(ShortTune);
    closed.open();
    closed.play();
    closed.close();

    for (MediaPlayer* player : {&never, &closed}) {
        EXPECT_FALSE(player->isOpen());
        EXPECT_EQ(ErrorOf([&] { player->play(); }), NotOpen);
        EXPECT_EQ(ErrorOf([&] { player->stop(); }), NotOpen);
        EXPECT_EQ(ErrorOf([&] { player->length(); }), NotOpen);
        // Unlike the commands above, setting a start position is accepted without an open player,
        // and position() answers 0 instead of throwing.
        EXPECT_EQ(ErrorOf([&] { player->setStartPosition(240); }), "");
        EXPECT_EQ(player->position(), 0);
    }
}

TEST_F(MediaPlayerTest, PlaysToItsEndAndStandsThere)
{
    const auto length = MidiLength(mt::ReadBytes(ShortTune));
    ASSERT_TRUE(length);
    EXPECT_EQ(m_player.length(), *length);
    EXPECT_EQ(m_player.length(), ShortTuneLength);
    EXPECT_EQ(m_player.position(), 0);

    m_player.play();
    ASSERT_TRUE(playsOnTo(m_player.length()));
    // playsOnTo() accepts a position beyond the tick, so this equality is what rules out running
    // past the end.
    EXPECT_EQ(m_player.position(), m_player.length());
    mt::Pause(150ms);
    EXPECT_EQ(m_player.position(), m_player.length());
    EXPECT_TRUE(noCommandRefused());
}

TEST_F(MediaPlayerTest, StopHaltsWherePlayResumes)
{
    m_player.play();
    // At 300 of 1440 ticks more than a second of the tune is left, so the stop falls well before
    // the end.
    ASSERT_TRUE(playsOnTo(300));
    m_player.stop();
    const long halted = m_player.position();
    EXPECT_GE(halted, 300);
    EXPECT_LT(halted, m_player.length());
    mt::Pause(150ms);
    EXPECT_EQ(m_player.position(), halted);

    m_player.play();
    EXPECT_GE(m_player.position(), halted);
    ASSERT_TRUE(playsOnTo(halted + 120));
    m_player.stop();
    EXPECT_TRUE(noCommandRefused());
}

TEST_F(MediaPlayerTest, PlayAtTheEndRewindsOnlyWithAutoRewind)
{
    for (const bool rewinds : {true, false}) {
        SCOPED_TRACE(rewinds ? "auto-rewind" : "no auto-rewind");
        m_player.setAutoRewind(rewinds);
        // Starting at tick 1320 leaves an eighth of a second to play. It also brings the player
        // back from wherever the previous round left it.
        m_player.setStartPosition(m_player.length() - 120);
        m_player.play();
        ASSERT_TRUE(playsOnTo(m_player.length()));

        // The start position was used up by the play above, so this one begins at the end of the
        // tune and only the auto-rewind setting decides what happens.
        m_player.play();
        if (rewinds) {
            EXPECT_LT(m_player.position(), m_player.length() - 120);
            ASSERT_TRUE(mt::WaitFor([&] { return m_player.position() > 0; }));
            EXPECT_LT(m_player.position(), m_player.length());
        } else {
            EXPECT_EQ(m_player.position(), m_player.length());
            mt::Pause(100ms);
            EXPECT_EQ(m_player.position(), m_player.length());
        }
        // Halts the rewound tune, so that the second round does not begin with a player still
        // running.
        m_player.stop();
    }
}

TEST_F(MediaPlayerTest, AStartPositionServesOnePlay)
{
    m_player.stop(); // before any play
    m_player.setStartPosition(1000);
    m_player.play();
    EXPECT_GE(m_player.position(), 1000);

    m_player.setStartPosition(200); // while playing, at once: back there
    m_player.play();
    EXPECT_GE(m_player.position(), 200);
    // Playing on from 200 to 1000 would take more than 0.8 s, so a position below 1000 shows that
    // the jump back took place.
    EXPECT_LT(m_player.position(), 1000);
    ASSERT_TRUE(playsOnTo(260));
    m_player.stop();
    const long halted = m_player.position();

    m_player.play(); // and no more
    // The halt was at 260 or later, so a start position used a second time would show here as a
    // return to 200.
    EXPECT_GE(m_player.position(), halted);
    ASSERT_TRUE(playsOnTo(halted + 60));
    EXPECT_TRUE(noCommandRefused());
}

TEST_F(MediaPlayerTest, RendersTheTuneAndStopSilencesIt)
{
    m_player.play();
    ASSERT_TRUE(playsOnTo(700)); // inside the second note
    m_player.stop();
    // Long enough for the stopped note to die away: only the last 0.3 s is measured as silence,
    // which leaves about 0.9 s for the fade.
    mt::Pause(1200ms);
    // The file is read only once the player is closed and no longer writing to it.
    m_player.close();

    const mt::Wav wav = mt::ReadWav(m_dir.path("out.wav"));
    ASSERT_EQ(wav.channels, 2);
    ASSERT_GT(wav.rate, 0);
    // The samples of both channels follow one another, so 0.3 s is rate × channels × 3 / 10: at
    // 44100 Hz in stereo, 26460 samples.
    const std::size_t tail = static_cast<std::size_t>(wav.rate * wav.channels) * 3 / 10;
    ASSERT_GT(wav.samples.size(), 2 * tail);
    const mt::Loudness played = mt::Measure(wav.samples, 0, wav.samples.size() - tail);
    const mt::Loudness after = mt::Measure(wav.samples, wav.samples.size() - tail, wav.samples.size());
    std::printf("played: peak %d, rms %.1f; after the stop: peak %d, rms %.1f\n", played.peak, played.rms, after.peak,
                after.rms);
    EXPECT_GT(played.peak, 3000);
    EXPECT_GT(played.rms, 300.0);
    // With a peak of 5000, for example, the tail must stay below 100.
    EXPECT_LT(after.peak, played.peak / 50);
}

// The thread of the file driver renders at the pace it is given: the sound's own unless told
// otherwise, and far faster with the tests' flat-out pacing. Either way all the sound goes into the file.
struct PaceCase
{
    const char* name;
    bool flatOut;
};

class Pacings : public ::testing::TestWithParam<PaceCase>
{
};

TEST_P(Pacings, TheTuneTakesTheTimeThePacingGives)
{
    mt::TempDir dir;
    MediaPlayer::Options options = mt::FileOutput(dir.path("out.wav"));
    if (GetParam().flatOut) {
        options.pacing = mt::FlatOutPacing();
    }
    MediaPlayer player(options);
    player.setFileName(ShortTune);
    player.open();
    // Taken after open(), so the time needed to load the soundfont is not counted.
    const auto began = std::chrono::steady_clock::now();
    player.play();
    ASSERT_TRUE(mt::WaitFor([&] { return player.position() == player.length(); }));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    player.close();

    // The tune lasts 1.5 s; a real-time thread held up before the play may catch up a little after it.
    if (GetParam().flatOut) {
        // Half the tune's real duration, a wide margin for a slow machine that still tells the two
        // pacings apart.
        EXPECT_LT(took.count(), 750);
    } else {
        EXPECT_GE(took.count(), 1200);
    }
    const mt::Wav wav = mt::ReadWav(dir.path("out.wav"));
    ASSERT_EQ(wav.channels, 2);
    // Halving the samples gives stereo frames, and 1.5 s of them are required: 66150 at 44100 Hz.
    // A fast run must not drop sound to save time.
    EXPECT_GE(wav.samples.size() / 2, static_cast<std::size_t>(wav.rate) * 3 / 2);
}

INSTANTIATE_TEST_SUITE_P(FileDriver, Pacings, ::testing::Values(PaceCase{"RealTime", false}, PaceCase{"FlatOut", true}),
                         [](const ::testing::TestParamInfo<PaceCase>& row) { return std::string(row.param.name); });

TEST(Tunes, TheTuneIsAShortPieceForFourInstrumentsAndDrums)
{
    const auto tune = mt::TuneFactsOf(mt::ReadBytes(Tune));
    ASSERT_TRUE(tune);
    EXPECT_EQ(tune->format, 1);
    EXPECT_GE(tune->trackCount, 5);
    EXPECT_GE(tune->seconds, 30.0);
    EXPECT_LE(tune->seconds, 60.0);
    // A bar is taken as four quarter notes: at 480 ticks per quarter, the length must be a
    // multiple of 1920.
    EXPECT_EQ(tune->length % (4 * tune->ticksPerQuarter), 0) << "it ends on a bar line";
    // Bit 0 stands for channel 1, so channel 10 is bit 9.
    EXPECT_TRUE(tune->noteChannels & (1u << 9)) << "drums on channel 10";
    int instruments = 0;
    for (int channel = 0; channel < 16; ++channel) {
        instruments += (tune->noteChannels >> channel) & 1;
    }
    // The drum channel is counted too, hence five for four instruments and drums.
    EXPECT_GE(instruments, 5);

    const auto brief = mt::TuneFactsOf(mt::ReadBytes(ShortTune));
    ASSERT_TRUE(brief);
    EXPECT_NEAR(brief->seconds, 1.5, 1e-9);

    mt::TempDir dir;
    MediaPlayer player(mt::FileOutput(dir.path("out.wav")));
    player.setFileName(Tune);
    player.open();
    // The player must agree with the length worked out from the file's bytes, and must know it
    // before any play.
    EXPECT_EQ(player.length(), tune->length);
}

} // namespace
