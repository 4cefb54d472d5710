// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tune.h"

#include "MidiWriter.h"

#include <cmath>
#include <stdexcept>

namespace vortan::tunegen {

namespace {

// Divides evenly into the lengths below: an eighth is 240 ticks, a sixteenth 120, a bar 1920, and
// the whole tune 38400.
constexpr int TicksPerQuarter = 480;
constexpr std::uint32_t Eighth = TicksPerQuarter / 2;
constexpr std::uint32_t Sixteenth = TicksPerQuarter / 4;
constexpr std::uint32_t Bar = TicksPerQuarter * 4;
constexpr int BarCount = 20;
constexpr std::uint32_t TuneEnd = Bar * BarCount;

// Channels (the drums sit on the tenth, as General MIDI wants).
constexpr int MelodyChannel = 0;
constexpr int ArpeggioChannel = 1;
constexpr int PadChannel = 2;
constexpr int BassChannel = 3;
// Channels count from zero here, so the tenth is 9.
constexpr int DrumChannel = 9;

// General MIDI programs, counted from zero.
constexpr int SquareLead = 80;
constexpr int ElectricPiano2 = 5;
constexpr int WarmPad = 89;
constexpr int SynthBass1 = 38;

// Controllers.
constexpr int Modulation = 1;
constexpr int Volume = 7;
constexpr int Pan = 10;
constexpr int Reverb = 91;
constexpr int Chorus = 93;

// Drum keys.
constexpr int Kick = 36;
constexpr int SideStick = 37;
constexpr int ClosedHat = 42;
constexpr int OpenHat = 46;
constexpr int LowTom = 45;
constexpr int MidTom = 47;
constexpr int HighMidTom = 48;
constexpr int HighTom = 50;
constexpr int Crash = 49;

struct Chord
{
    // Must stay within 0 to 11: RootAtOrAbove compares it with key % 12 and would find no match
    // for anything else.
    int root; // pitch class, C = 0
    bool minor;
    bool seventh; // adds the minor seventh on top of the arpeggio
};

// One chord a bar.
constexpr Chord Dm{2, true, false};
constexpr Chord Eb{3, false, false};
constexpr Chord F{5, false, false};
constexpr Chord Gm{7, true, false};
constexpr Chord Am{9, true, false};
constexpr Chord A{9, false, false};
constexpr Chord A7{9, false, true};
constexpr Chord Bb{10, false, false};
constexpr Chord C{0, false, false};

// Indexed by bar from zero. A missing entry would still compile and silently become a C major
// chord, since the rest of the array is zeroed.
const Chord Harmony[BarCount] = {
    Dm, A7,                         // the swirl alone
    Dm, Bb, Gm, A,  Dm, F,  Gm, A,  // the theme
    Bb, C,  Am, Dm, Gm, Eb, Bb, Gm, // the answer, through the flat second
    A,  A7,                         // back to the top
};

// A melody note: a key (0 for a rest) and a length in eighths.
struct Step
{
    int key;
    int eighths;
};

// The melody, bar by bar from the third; every bar holds eight eighths.
const std::vector<std::vector<Step>> Melody = {
    {{74, 2}, {69, 1}, {65, 1}, {64, 1}, {65, 1}, {69, 2}},
    {{74, 2}, {70, 1}, {65, 1}, {62, 1}, {65, 1}, {70, 2}},
    {{67, 1}, {69, 1}, {70, 2}, {74, 2}, {72, 1}, {70, 1}},
    {{69, 3}, {73, 1}, {76, 3}, {0, 1}},
    {{77, 2}, {76, 1}, {74, 1}, {69, 2}, {74, 2}},
    {{72, 2}, {69, 1}, {65, 1}, {72, 1}, {74, 1}, {72, 2}},
    {{70, 2}, {67, 1}, {74, 1}, {70, 1}, {69, 1}, {67, 2}},
    {{64, 1}, {67, 1}, {69, 1}, {73, 1}, {76, 4}},
    {{77, 3}, {74, 1}, {70, 2}, {74, 2}},
    {{76, 3}, {72, 1}, {67, 2}, {72, 2}},
    {{69, 1}, {72, 1}, {76, 2}, {74, 1}, {72, 1}, {71, 1}, {69, 1}},
    {{74, 4}, {77, 2}, {76, 2}},
    {{74, 1}, {70, 1}, {67, 1}, {70, 1}, {74, 1}, {79, 1}, {77, 1}, {74, 1}},
    {{75, 3}, {74, 1}, {70, 1}, {67, 1}, {75, 2}},
    {{74, 2}, {77, 2}, {74, 1}, {72, 1}, {70, 2}},
    {{67, 2}, {70, 1}, {74, 1}, {79, 2}, {77, 1}, {76, 1}},
    {{73, 4}, {76, 2}, {73, 1}, {69, 1}},
    {{69, 6}, {0, 2}},
};
// The eighteen melody bars after these two fill the twenty of the tune; MelodyTrack checks the
// sum.
constexpr int MelodyFirstBar = 2;

// The lowest key of the chord's root at or above `floor`.
int RootAtOrAbove(const Chord& chord, int floor)
{
    // The result lies at most eleven keys above the floor: for A (9) and a floor of 50, the search
    // stops at 57.
    int key = floor;
    while (key % 12 != chord.root) {
        ++key;
    }
    return key;
}

// Semitones from the root to the third; the fifth is seven above the root in both kinds of chord.
int Third(const Chord& chord)
{
    return chord.minor ? 3 : 4;
}

// Holds no notes, only timing for the whole file. The end is a parameter because the two tunes
// differ in length.
MidiTrack Conductor(std::uint32_t microsecondsPerQuarter, const char* title, std::uint32_t end)
{
    MidiTrack track;
    track.name(title);
    track.tempo(microsecondsPerQuarter);
    // The denominator is a power of two, so 2 means quarter notes and this is 4/4.
    track.timeSignature(4, 2);
    track.end(end);
    return track;
}

// Common start of the sounding tracks of the full tune. The end is fixed here at TuneEnd, so a
// note added later that runs past it makes bytes() throw.
MidiTrack Instrument(const char* name, int channel, int program, int volume, int reverb)
{
    MidiTrack track;
    track.name(name);
    // The drum channel gets no program change, so the program passed for it is ignored.
    if (channel != DrumChannel) {
        track.program(channel, program);
    }
    track.control(channel, Volume, volume);
    track.control(channel, Reverb, reverb);
    track.end(TuneEnd);
    return track;
}

MidiTrack MelodyTrack()
{
    MidiTrack track = Instrument("Mélodie", MelodyChannel, SquareLead, 84, 72);
    track.control(MelodyChannel, Modulation, 18);
    track.control(MelodyChannel, Pan, 60);
    std::uint32_t tick = MelodyFirstBar * Bar;
    for (const std::vector<Step>& bar : Melody) {
        int eighths = 0;
        for (const Step& step : bar) {
            const std::uint32_t length = static_cast<std::uint32_t>(step.eighths) * Eighth;
            // A rest adds no event but still moves the time on below.
            if (step.key != 0) {
                // Eighths already used in the bar: an even count falls on a beat. The first note
                // of a bar gets 96, others on a beat 88 and those between 78.
                const bool onBeat = eighths % 2 == 0;
                const int velocity = eighths == 0 ? 96 : onBeat ? 88 : 78;
                // The gap of 30 ticks separates neighbouring notes: an eighth sounds for 210 of
                // its 240. The start of the next note is unaffected.
                track.note(MelodyChannel, step.key, velocity, tick, length - 30);
            }
            tick += length;
            eighths += step.eighths;
        }
        // A wrong length would shift every later bar against the other tracks, which count their
        // own bars. The first one adds up as 2 + 1 + 1 + 1 + 1 + 2 = 8.
        if (eighths != 8) {
            throw std::logic_error("a melody bar does not hold four beats");
        }
    }
    // Catches a missing or extra bar, which the check on each bar cannot see: 3840 + 18 * 1920 =
    // 38400.
    if (tick != TuneEnd) {
        throw std::logic_error("the melody does not end with the tune");
    }
    return track;
}

// Sixteenths that wind up and down two octaves of the chord while the sound circles from one side
// to the other every half bar: the vortex.
MidiTrack ArpeggioTrack()
{
    MidiTrack track = Instrument("Tourbillon", ArpeggioChannel, ElectricPiano2, 78, 80);
    track.control(ArpeggioChannel, Chorus, 60);
    // Indexes into tones, one per sixteenth: up to the top note, back down to the third, then up
    // and down again.
    constexpr int Pattern[16] = {0, 1, 2, 3, 4, 5, 4, 3, 1, 2, 3, 4, 5, 4, 3, 1};
    const double pi = std::acos(-1.0);
    for (int bar = 0; bar < BarCount; ++bar) {
        const Chord& chord = Harmony[bar];
        // Dm starts at 50 and gives the tones 50, 53, 57, 62, 65, 69.
        const int root = RootAtOrAbove(chord, 50);
        // The seventh takes the place of the upper fifth, so there are six tones either way. For
        // A7 the root is 57 and the top 79.
        const int top = chord.seventh ? root + 12 + 10 : root + 12 + 7;
        const int tones[6] = {root, root + Third(chord), root + 7, root + 12, root + 12 + Third(chord), top};
        for (int step = 0; step < 16; ++step) {
            const std::uint32_t tick =
                static_cast<std::uint32_t>(bar) * Bar + static_cast<std::uint32_t>(step) * Sixteenth;
            // Beats get 74; the three sixteenths between them rise through 60, 62 and 64.
            const int velocity = step % 4 == 0 ? 74 : 58 + (step % 4) * 2;
            track.note(ArpeggioChannel, tones[Pattern[step]], velocity, tick, Sixteenth - 16);
            // Eight steps make a full circle, so the pan repeats twice a bar.
            const double turn = 2.0 * pi * static_cast<double>(step % 8) / 8.0;
            // Swings between 18 and 110 around the centre at 64, within the range of a data byte.
            // Although added after the note, it is written before it at the same tick, as setup
            // events rank first.
            track.control(ArpeggioChannel, Pan, 64 + static_cast<int>(std::lround(46.0 * std::sin(turn))), tick);
        }
    }
    return track;
}

MidiTrack PadTrack()
{
    MidiTrack track = Instrument("Nappe", PadChannel, WarmPad, 70, 90);
    track.control(PadChannel, Chorus, 80);
    for (int bar = 0; bar < BarCount; ++bar) {
        const Chord& chord = Harmony[bar];
        // The floor of 55 puts roots between 55 and 66. The pad plays the plain triad, so A7
        // sounds like A here.
        const int root = RootAtOrAbove(chord, 55);
        const std::uint32_t tick = static_cast<std::uint32_t>(bar) * Bar;
        for (const int key : {root, root + Third(chord), root + 7}) {
            // Held for nearly the whole bar; the last ten ticks free the keys before the next
            // chord, which may share some of them.
            track.note(PadChannel, key, 52, tick, Bar - 10);
        }
    }
    return track;
}

MidiTrack BassTrack()
{
    MidiTrack track = Instrument("Basse", BassChannel, SynthBass1, 96, 30);
    for (int bar = 0; bar < BarCount; ++bar) {
        // D is the lowest possible root at 38, and A lands on 45.
        const int root = RootAtOrAbove(Harmony[bar], 38);
        const std::uint32_t start = static_cast<std::uint32_t>(bar) * Bar;
        if (bar < MelodyFirstBar) {
            track.note(BassChannel, root, 84, start, Bar - 20);
        } else if (bar == BarCount - 1) {
            // Climbs from the low A by steps to the opening D.
            const int climb[4] = {root - 12, root - 10, root - 9, root - 8};
            // The last chord is A7 with root 45, so the climb is 33, 35, 36, 37, one semitone
            // short of the 38 that opens the tune again. The velocity grows from 80 to 92.
            for (int beat = 0; beat < 4; ++beat) {
                track.note(BassChannel, climb[beat], 80 + beat * 4, start + static_cast<std::uint32_t>(beat) * 480,
                           460);
            }
        } else {
            // The lengths 3 + 1 + 2 + 2 fill the eight eighths: root, a softer root, the octave,
            // then the fifth. Each note stops 20 ticks early so that the repeated root is struck
            // anew.
            track.note(BassChannel, root, 92, start, 3 * Eighth - 20);
            track.note(BassChannel, root, 70, start + 3 * Eighth, Eighth - 20);
            track.note(BassChannel, root + 12, 80, start + 4 * Eighth, 2 * Eighth - 20);
            track.note(BassChannel, root + 7, 76, start + 6 * Eighth, 2 * Eighth - 20);
        }
    }
    return track;
}

MidiTrack DrumTrack()
{
    MidiTrack track = Instrument("Batterie", DrumChannel, 0, 80, 50);
    // The first bar has no drums at all.
    for (int bar = 1; bar < BarCount; ++bar) {
        const std::uint32_t start = static_cast<std::uint32_t>(bar) * Bar;
        const bool intro = bar < MelodyFirstBar;
        for (int eighth = 0; eighth < 8; ++eighth) {
            // The intro hats swell from 22 to 43 over the bar; afterwards beats get 48 and the
            // eighths between them 32.
            const int velocity = intro ? 22 + eighth * 3 : eighth % 2 == 0 ? 48 : 32;
            track.note(DrumChannel, ClosedHat, velocity, start + static_cast<std::uint32_t>(eighth) * Eighth, 60);
        }
        // The second bar has hats only; everything below belongs to the bars with the melody.
        if (intro) {
            continue;
        }
        if (bar == MelodyFirstBar) {
            track.note(DrumChannel, Crash, 64, start, 240);
        }
        track.note(DrumChannel, Kick, 84, start, 120);
        track.note(DrumChannel, Kick, 76, start + 4 * Eighth, 120);
        // Every second bar adds a softer kick an eighth before the third beat.
        if (bar % 2 == 1) {
            track.note(DrumChannel, Kick, 60, start + 3 * Eighth, 120);
        }
        track.note(DrumChannel, SideStick, 58, start + 2 * Eighth, 120);
        if (bar == BarCount - 1) {
            // A soft roll round the toms on the last beat, then the loop.
            const int toms[4] = {HighTom, HighMidTom, MidTom, LowTom};
            // The roll replaces the side stick of the fourth beat. Its last stroke starts 1800
            // ticks into the bar and ends at 1900, inside the 1920 that bytes() accepts.
            for (int step = 0; step < 4; ++step) {
                track.note(DrumChannel, toms[step], 56 + step * 6,
                           start + 6 * Eighth + static_cast<std::uint32_t>(step) * Sixteenth, 100);
            }
        } else {
            track.note(DrumChannel, SideStick, 58, start + 6 * Eighth, 120);
            // True for bars 5, 9, 13 and 17, counted from zero; bar 1 has already been skipped as
            // intro. The open hat sounds along with the closed one on the last eighth.
            if (bar % 4 == 1) {
                track.note(DrumChannel, OpenHat, 40, start + 7 * Eighth, 200);
            }
        }
    }
    return track;
}

} // namespace

std::vector<std::uint8_t> VortanTune()
{
    // Integer division gives 517241, which fits the three bytes of a tempo event.
    const std::uint32_t microsecondsPerQuarter = 60'000'000 / 116;
    // The conductor has to come first, as a format 1 file keeps its tempo in the first track.
    return MidiFileBytes(TicksPerQuarter, {Conductor(microsecondsPerQuarter, "Vortan", TuneEnd), MelodyTrack(),
                                           ArpeggioTrack(), PadTrack(), BassTrack(), DrumTrack()});
}

// Sets up its melody by hand because Instrument would end the track at TuneEnd, far beyond these
// three beats.
std::vector<std::uint8_t> ShortTune()
{
    constexpr std::uint32_t end = 3 * TicksPerQuarter;
    MidiTrack melody;
    melody.name("Essai");
    melody.program(MelodyChannel, SquareLead);
    melody.control(MelodyChannel, Volume, 110);
    const int keys[3] = {69, 76, 74};
    for (int beat = 0; beat < 3; ++beat) {
        // These notes leave no gap: each release shares its tick with the next start and is
        // written first. The last release falls on tick 1440, the end itself, which bytes()
        // allows.
        melody.note(MelodyChannel, keys[beat], 112, static_cast<std::uint32_t>(beat) * TicksPerQuarter,
                    TicksPerQuarter);
    }
    melody.end(end);
    return MidiFileBytes(TicksPerQuarter, {Conductor(500'000, "Essai", end), melody});
}

} // namespace vortan::tunegen
