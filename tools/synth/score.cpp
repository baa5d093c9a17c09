// The piece: D minor, 101 BPM, 206 beats. Bars start at beats 1, 5, 9, ...
// (beat 0 is a pickup). Each section below is a block of clips; the
// patterns are sixteenth-note steps (see score.h for the alphabet).
//
// The plan, in beats:
//   0-21    Ignition   pads and a pulsing sub from black, glass lights, a riser
//   21-37   Reveal     kick and bass enter, four bars; ticks from bar three
//   37-69   Lift-off   the groove, eight bars; the arpeggio opens its filter
//   69-101  Drop       heavier and wider: reese bass, snare and clap, stabs, the hook
//   101-133 Flight     driving: rolling bass, ride, the flight melody
//   133-149 Climax     growling octave bass, bell arpeggio, the answer melody
//   149-157 breakdown  pads, sub and the remembered theme only
//   157-165 build      rolls, ticks and the arpeggio grow; a gap before 165
//   165-180 peak       everything, a new high melody and its counter-line
//   180-198 Afterglow  echoes of the opening; the last hit at 193 (bar 49) has
//                      died away by 198, where the show ends; quiet to 206
// Every arrival (21, 37, 69, 101, 133, 165, 180, 193) comes out of a break:
// kick and bass stop a beat or two early and the riser falls silent just
// before the downbeat, so the impact and the new section take the energy.
#include "tools/synth/score.h"

namespace synth {
namespace {

// Recurring patterns, named so the arrangement reads like a track sheet.
// Patterns longer than a bar vary within the phrase: the fourth bar of a
// four-bar pattern turns the phrase over.
constexpr const char* kFourOnFloor = "x...x...x...x...";
constexpr const char* kKickDrop = "X...x...X...x...";
// A beat's gap at the end of the fourth bar: the fill takes it.
constexpr const char* kKickDropTurn = "X...x...X...x...|X...x...X...x...|X...x...X...x...|X...x...X.......";
constexpr const char* kHalfTime = "x.......x.......";
constexpr const char* kBackbeat = "....X.......X...|....X.......X..o";
constexpr const char* kBackbeatGhost = "....X.....o.X...|....X.......X.o.";
constexpr const char* kBackbeatTurn = "....X.......X...|....X.....o.X...|....X.......X...|....X..o..o.X.oo";
constexpr const char* kClapBeat = "....x.......x...";
constexpr const char* kClapLate = "....x.......x...|....x.......x..x";
constexpr const char* kSnareFill = "....x...x.x.xxxX";
constexpr const char* kTomFill = "............x.xx|x.x.xx.xX.x.XxXx";
constexpr const char* kSnapCall = "..........x.....|......x.....x...";
constexpr const char* kHatsClosed = "oo.ooo.ooo.ooo.o";
constexpr const char* kHatsEighths = "x.o.x.o.x.o.x.o.";
constexpr const char* kHatsOpen = "..X...X...X...X.";
constexpr const char* kHatsOpenTurn = "..X...X...X...X.|..X...X...X...X.|..X...X...X...X.|..X...X...X.X.XX";
constexpr const char* kHats16 = "xoxoxoxoxoxoxoxo";
constexpr const char* kHats16Turn = "xoxoxoxoxoxoxoxo|xoxoxoxoXoxoxoxo|xoxoxoxoxoxoxoxo|xoxoxoxoxoxoXxXx";
constexpr const char* kOffbeats = "..x...x...x...x.";
constexpr const char* kShaker = "o.xo..x.o.xo..xo";

constexpr const char* kBassOffbeat = "..r-..r-..r-..ro";
constexpr const char* kBassGallop = ".rro.rro.rro.rro";
constexpr const char* kBassGallopB = ".rro.rro.rro.fro|.rro.rro.rfo.roo";
constexpr const char* kBassDrop = "R---r--rR---r-o-|R---r--rR---r-o-|R---r--rR---r-o-|R---r--rR-o-f-o-";
constexpr const char* kBassDropB = "R--rR--ro-r-R-f-|R---r--rR-o-f-o-";
constexpr const char* kBassRolling = ".rrr.rrr.rrr.ror|.rrr.rrr.rrr.ror|.rrr.rrr.rrr.ror|.rro.rrf.rfo.ooo";
constexpr const char* kBassRollingB = ".rro.rrf.rro.rfo";
constexpr const char* kBassOctaves = "R.o.r.o.R.o.r.or|R.o.r.o.R.o.r.or|R.o.r.o.R.o.r.or|R.o.r.o.R.f.o.f.";

constexpr const char* kArpLift = "0123423101234542";
constexpr const char* kArpDrop = "0.4.2.5.0.4.2.6.";
constexpr const char* kArpDropB = "0.4.2.5.0.4.2.6.|7.5.4.2.0.4.2.5.";
constexpr const char* kArpFlight = "0213021302130213";
constexpr const char* kArpFlightB = "0213021302130213|5421542154216420";
constexpr const char* kArpBell = "0.2.4.2.5.4.2.4.";
constexpr const char* kLights = "0.......2.......|4.......3.......";
constexpr const char* kLightsMore = "0...2...4.......|3...4...6...5...";
constexpr const char* kStabs = "..c...c...c...c.";
constexpr const char* kStabsSync = "..c..c....c..c.c";

// The main theme: D F A, a turn down through G F E, home to D. The Reveal
// states it slowly on the chime, the Lift-off again fuller; the Drop's hook
// is its rhythmic form, the Peak's counter-line develops it, the breakdown
// and the Afterglow remember it.
constexpr const char* kThemeReveal =
    "D5 - - - - - - - F5 - - - - - - - | A5! - - - - - - - - - - - G5 - - - | "
    "F5 - - - - - - - E5 - - - - - - - | D5 - - - - - - - - - - - . . . .";
constexpr const char* kThemeLift =
    "D5! - - - F5 - - - A5! - - - - - G5 - | F5 - - - E5 - - - D5 - - - - - - - | "
    "G5! - - - F5 - - - E5 - - - D5 - E5 - | C#5! - - - - - - - . . . . . . . .";
// The Drop's hook, four bars over Dm Bb Gm A, syncopated around accents.
constexpr const char* kDropHook =
    "D5! . . D5 . . F5 . A5! - - ~G5 - F5 E5 . | D5! . . D5 . . F5 . Bb5! - - ~A5 - F5 D5 . | "
    "D5! . . D5 . . G5 . Bb5! - - ~A5 - G5 F5 . | E5! . . E5 . . A5 . C#6! - - - ~E5 - - -";
// Its second phrase calls for two bars and leaves the answer to the chime.
constexpr const char* kDropHookCall =
    "D5! . . D5 . . F5 . A5! - - ~G5 - F5 E5 . | D5! - - - . . . . . . . . . . . . | "
    "D5! . . D5 . . G5 . Bb5! - - ~A5 - G5 F5 . | E5! - - - . . . . . . . . . . . .";
constexpr const char* kDropAnswer =
    ". . . . . . . . . . . . . . . . | . . . . A5 . Bb5 . D6! - - - C6 - A5 - | "
    ". . . . . . . . . . . . . . . . | . . . . C#6 . E6 . A5! - - - - - - -";
// Scene 5's melody, eight bars over Bb C Dm Dm Bb C F A.
constexpr const char* kFlightMelody =
    "D5! - - - F5 - - - E5 - ~D5 - C5 - D5 - | E5! - - - - - - - G5 - - - E5 - C5 - | "
    "F5! - - - - - E5 - D5 - - - A4 - - - | D5! - - - - - - - - - - - C5 - D5 - | "
    "D5! - - - F5 - - - E5 - D5 - C5 - D5 - | E5! - - - - - - - G5! - - - A5 - G5 - | "
    "A5! - - - - - G5 - F5 - - - E5 - C5 - | C#5! - - - - - - - E5 - - - A4 - - -";
// The climax's answer, over Dm Bb F C.
constexpr const char* kClimaxMelody =
    "A5! - - - - - ~G5 - F5 - - - E5 - F5 - | D5! - - - - - - - - - - - F5 - - - | "
    "C5! - - - - - A4 - C5 - - - F5! - - - | E5! - - - - - - - G5 - - - E5 - D5 -";
// The breakdown remembers the theme, slower, over Gm9 Bbmaj9.
constexpr const char* kBreakdownMelody =
    "D5 - - - - - - - F5 - - - - - - - | A5 - - - - - - - G5 - - - F5 - E5 -";
// The peak's own melody, high and held, over Bb C Dm; and the counter-line
// that develops the theme in its gaps, an octave lower.
constexpr const char* kPeakMelody =
    "F5! - - - Bb5 - - - D6! - - - ~C6 - ~Bb5 - | C6! - - - - - G5 - E6! - - - ~D6 - ~C6 - | "
    "D6! - - - - - - - A5 - - - F5 - ~A5 - | D6! - - - - - - - - - - - . . . .";
constexpr const char* kPeakCounter =
    ". . . . . . . . D5 . F5 . A5 . G5 . | . . . . . . . . F5 . E5 . D5 . E5 . | "
    ". . . . . . . . F5 . G5 . A5 . Bb5 . | A5! - - - G5 - - - F5 - E5 - D5 - - -";
// Farewell over Dm9 Bbmaj9 Gm9-A7: the theme once more, ending before the
// last hit.
constexpr const char* kOutroMelody =
    "D5 - - - - - - - F5 - - - - - - - | A5! - - - - - - - G5 - - - F5 - - - | "
    "E5 - - - - - - - ~C#5 - - - - - - -";

Score makeScore() {
    Score s;
    s.sections = {
        {"Ignition", 0, 21}, {"Reveal", 21, 37}, {"Lift-off", 37, 69}, {"Drop", 69, 101},
        {"Flight", 101, 133}, {"Climax", 133, 149}, {"Breakdown", 149, 157}, {"Build", 157, 165},
        {"Peak", 165, 180}, {"Afterglow", 180, 198}, {"Tail", 198, 206},
    };
    s.driving = {{"Drop", 69, 101}, {"Flight", 101, 133}, {"Climax", 133, 180}};
    s.arrivals = {21, 37, 69, 101, 133, 165, 180, 193};
    s.showEndBeat = 198;
    s.lengthBeats = 206.05;

    s.chords = {
        // name      root   pad voicing
        {"Dm9",     "D2",  "D3 A3 C4 E4 F4"},
        {"Bbmaj9",  "Bb1", "Bb2 F3 A3 C4 D4"},
        {"Fmaj7",   "F2",  "F2 C3 A3 C4 E4"},
        {"Cadd9",   "C2",  "C3 G3 C4 D4 E4"},
        {"Gm9",     "G1",  "G2 D3 A3 Bb3 F4"},
        {"A7sus4",  "A1",  "A2 E3 G3 D4 E4"},
        {"A7",      "A1",  "A2 E3 G3 C#4 E4"},
        {"Dm",      "D2",  "D3 A3 D4 F4 A4"},
        {"Bb",      "Bb1", "Bb2 F3 Bb3 D4 F4"},
        {"Gm",      "G1",  "G2 D3 G3 Bb3 D4"},
        {"A",       "A1",  "A2 E3 A3 C#4 E4"},
        {"F",       "F2",  "F2 C3 F3 A3 C4"},
        {"C",       "C2",  "C3 G3 C4 E4 G4"},
        {"Dmadd9",  "D2",  "D3 A3 E4 F4 A4"},
    };

    s.progression = {
        {0, "Dm9"},                                        // pickup
        {1, "Dm9 Bbmaj9 Fmaj7 Cadd9 A7sus4"},              // Ignition
        {21, "Dm Bb F C"},                                 // Reveal
        {37, "Dm9 Bbmaj9 Fmaj7 Cadd9 Dm9 Bbmaj9 Gm9 A7"},  // Lift-off
        {69, "Dm Bb Gm A Dm Bb Gm A"},                     // Drop
        {101, "Bb C Dm Dm Bb C F A"},                      // Flight
        {133, "Dm Bb F C"},                                // Climax
        {149, "Gm9 Bbmaj9 Fmaj7"},                         //   breakdown
        {161, "A7sus4"}, {163, "A7"},                      //   build
        {165, "Bb C Dm"},                                  //   peak
        {180, "Dm9"},                                      // Afterglow
        {181, "Dm9 Bbmaj9"}, {189, "Gm9"}, {191, "A7"},
        {193, "Dmadd9"},                                   // last hit
    };

    // Send automation: a big room in the quiet sections, drier and tighter
    // in the driving ones, the echoes opening up where the lines have gaps.
    // Each level holds through its section and glides over the last beats
    // before the next: the room swells into every break.
    s.sends = {
        // beat  reverb delay
        {0,      1.5,   1.0},
        {19,     1.5,   1.0},
        {21,     1.3,   1.0},
        {35,     1.3,   1.0},
        {37,     1.1,   1.0},
        {67,     1.1,   1.0},
        {69,     0.8,   1.0},
        {99,     0.8,   1.0},
        {101,    0.9,   1.3},
        {131,    0.9,   1.3},
        {133,    0.8,   1.0},
        {147,    0.8,   1.0},
        {149,    1.7,   1.6},
        {157,    1.5,   1.2},
        {163,    1.0,   1.0},
        {165,    0.8,   1.0},
        {178,    0.8,   1.0},
        {180,    1.6,   1.4},
    };

    using P = Part;
    s.clips = {
        // --- Ignition 0-21: pads and a pulsing sub from black, lights, riser.
        {P::Pad, 0, 21, "", "warm", 0.4, 0.8, 0.6, 1.1},
        {P::Sub, 0, 21, "", "swell", 0.3, 0.9},
        {P::Pluck, 1, 13, kLights, "glass", 0.6, 0.8},
        {P::Pluck, 13, 21, kLightsMore, "glass", 0.7, 0.9},
        {P::Hat, 9, 19, kOffbeats, "tick", 0.15, 0.45},
        {P::Riser, 13, 21, "", "long", 0.55, 0.65},

        // --- Reveal 21-37: kick and bass enter; the chime states the theme;
        // a two-beat break before 37.
        {P::Impact, 21, 23, "", "impact"},
        {P::Crash, 21, 22, "", "crash", 0.7},
        {P::Kick, 21, 35, kFourOnFloor, "punch", 0.7, 0.85},
        {P::Bass, 21, 35, kBassOffbeat, "round", 0.65, 0.75, 1.0, 1.3},
        {P::Pad, 21, 37, "", "warm", 0.8, 0.8, 1.0, 1.4},
        {P::Pluck, 21, 37, kLights, "glass", 0.4},
        {P::Lead, 21, 37, kThemeReveal, "chime", 1.0},
        {P::Hat, 21, 29, kOffbeats, "tick", 0.45, 0.6},
        {P::Hat, 25, 35, kShaker, "shaker", 0.4, 0.6},
        {P::Hat, 29, 35, kHatsEighths, "closed", 0.55, 0.75},
        {P::Riser, 33, 37, "", "short", 0.6},

        // --- Lift-off 37-69: the groove; the theme again from 53, open hats
        // and a new bass turn, a tom fill at 51, a snare fill at 65 and a
        // break from 67.
        {P::Impact, 37, 39, "", "impact", 0.8},
        {P::Crash, 37, 38, "", "crash", 0.8},
        {P::Kick, 37, 67, kFourOnFloor, "punch", 0.72},
        {P::Hat, 37, 53, kHatsEighths, "closed", 0.85},
        {P::Hat, 53, 67, kHatsClosed, "closed", 0.9},
        {P::Hat, 53, 67, kHatsOpen, "open", 0.5},
        {P::Hat, 45, 67, kShaker, "shaker", 0.65},
        {P::Snare, 45, 53, kSnapCall, "snap", 0.45},
        {P::Snare, 53, 65, kClapBeat, "clap", 0.35},
        {P::Snare, 49, 53, kTomFill, "tom", 0.5, 0.8},
        {P::Bass, 37, 53, kBassGallop, "gallop", 0.68, 0.68, 0.9, 1.2},
        {P::Bass, 53, 67, kBassGallopB, "gallop", 0.68, 0.72, 1.2, 1.5},
        {P::Pad, 37, 69, "", "wide", 0.6, 0.65, 1.0, 1.4},
        {P::Pluck, 37, 67, kArpLift, "arp", 0.75, 0.95, 0.8, 1.7},
        {P::Lead, 53, 69, kThemeLift, "soft", 0.75, 0.85},
        {P::Lead, 53, 69, kThemeLift, "chime", 0.4, 0.5},
        {P::Snare, 65, 67, kSnareFill, "roll", 0.3, 0.6},
        {P::Riser, 61, 69, "", "tonal", 0.6},

        // --- Drop 69-101: heavier and wider, the hook. Phrase one: the hook
        // whole, stabs from 77, a tom fill into 85. Phrase two: the hook calls
        // and the chime answers, the bass turns, the arpeggio climbs, the ride
        // joins; a fill at 97 and a break from 99.
        {P::Impact, 69, 71, "", "drop"},
        {P::Riser, 69, 73, "", "fall", 0.5},
        {P::Crash, 69, 70, "", "crash"},
        {P::Crash, 85, 86, "", "crash", 0.7},
        {P::Kick, 69, 85, kKickDropTurn, "heavy"},
        {P::Kick, 85, 99, kKickDrop, "heavy"},
        {P::Snare, 69, 83, kBackbeatTurn, "snare"},
        {P::Snare, 81, 85, kTomFill, "tom", 0.6, 0.9},
        {P::Snare, 85, 97, kBackbeat, "snare"},
        {P::Snare, 97, 99, kSnareFill, "snare", 0.7, 1.0},
        {P::Snare, 69, 85, kClapBeat, "clap", 0.5},
        {P::Snare, 85, 99, kClapLate, "clap", 0.6},
        {P::Hat, 69, 85, kHats16Turn, "closed", 0.6},
        {P::Hat, 85, 99, kHatsClosed, "closed", 0.8},
        {P::Hat, 77, 99, kHatsOpenTurn, "open", 0.6},
        {P::Crash, 85, 99, kOffbeats, "ride", 0.35},
        {P::Bass, 69, 85, kBassDrop, "reese", 1.0, 1.0, 0.8, 1.2},
        {P::Bass, 85, 99, kBassDropB, "reese", 1.0, 1.0, 1.0, 1.4},
        {P::Pad, 69, 101, "", "wide", 0.6, 0.6, 0.8, 1.3},
        {P::Pad, 77, 99, kStabsSync, "stab", 0.6, 0.6, 0.8, 1.2},
        {P::Lead, 69, 85, kDropHook, "hook"},
        {P::Lead, 85, 99, kDropHookCall, "hook"},
        {P::Lead, 85, 99, kDropAnswer, "chime", 0.8},
        {P::Pluck, 69, 85, kArpDrop, "bright", 0.5, 0.5, 0.8, 1.1},
        {P::Pluck, 85, 99, kArpDropB, "bright", 0.5, 0.6, 1.0, 1.5},
        {P::Riser, 97, 101, "", "short", 0.7},

        // --- Flight 101-133: driving, new melody. Phrase one: eighth hats
        // then sixteenths, the rolling bass, a tom fill into 117. Phrase two:
        // the bass growls, clap and shaker join, the arpeggio turns to bells;
        // fill at 129 and a break from 131.
        {P::Impact, 101, 103, "", "bright", 0.9},
        {P::Crash, 101, 102, "", "crash"},
        {P::Crash, 117, 118, "", "crash", 0.7},
        {P::Kick, 101, 131, kFourOnFloor, "punch"},
        {P::Snare, 101, 113, kBackbeatGhost, "snare", 0.9},
        {P::Snare, 113, 117, kTomFill, "tom", 0.5, 0.9},
        {P::Snare, 117, 129, kBackbeatTurn, "snare", 0.9},
        {P::Snare, 117, 131, kClapBeat, "clap", 0.45},
        {P::Snare, 129, 131, kSnareFill, "snare", 0.6, 1.0},
        {P::Hat, 101, 109, kHatsEighths, "closed", 0.6},
        {P::Hat, 109, 117, kHats16, "closed", 0.5},
        {P::Hat, 117, 131, kHats16Turn, "closed", 0.55},
        {P::Hat, 117, 131, kShaker, "shaker", 0.5},
        {P::Crash, 109, 131, kOffbeats, "ride", 0.4},
        {P::Bass, 101, 117, kBassRolling, "rolling", 0.9, 0.9, 0.8, 1.1},
        {P::Bass, 117, 131, kBassRollingB, "rolling", 0.9, 0.9, 1.1, 1.4},
        {P::Pad, 101, 133, "", "wide", 0.5, 0.5, 0.9, 1.3},
        {P::Lead, 101, 131, kFlightMelody, "lead", 0.9},
        {P::Pluck, 101, 117, kArpFlight, "arp", 0.35, 0.45, 0.6, 1.2},
        {P::Pluck, 117, 131, kArpFlightB, "bell", 0.4, 0.5},
        {P::Riser, 125, 133, "", "tonal", 0.7},

        // --- Climax 133-149: the growling octave bass, bells, the answer
        // melody; a fill at 145 and a crash into the breakdown.
        {P::Impact, 133, 135, "", "impact"},
        {P::Riser, 133, 137, "", "fall", 0.5},
        {P::Crash, 133, 134, "", "crash"},
        {P::Crash, 141, 142, "", "crash", 0.6},
        {P::Kick, 133, 149, kKickDropTurn, "heavy"},
        {P::Snare, 133, 145, kBackbeatTurn, "snare"},
        {P::Snare, 145, 149, kSnareFill, "snare", 0.7, 1.0},
        {P::Snare, 133, 149, kClapLate, "clap", 0.6},
        {P::Hat, 133, 149, kHatsClosed, "closed", 0.8},
        {P::Hat, 133, 149, kHatsOpenTurn, "open", 0.6},
        {P::Bass, 133, 149, kBassOctaves, "growl", 0.9, 1.0, 0.8, 1.3},
        {P::Pad, 133, 149, "", "wide", 0.6, 0.6, 1.0, 1.3},
        {P::Pluck, 133, 149, kArpBell, "bell", 0.6},
        {P::Lead, 133, 149, kClimaxMelody, "lead"},
        //   breakdown 149-157: pads, sub, the theme remembered.
        {P::Crash, 149, 150, "", "crash", 0.5},
        {P::Pad, 149, 157, "", "glow", 0.5, 0.6, 0.8, 1.0},
        {P::Sub, 149, 165, "", "low", 0.5, 0.9},
        {P::Lead, 149, 157, kBreakdownMelody, "chime", 0.5},
        {P::Pluck, 149, 157, kLights, "glass", 0.5},
        //   build 157-165: everything grows, then a beat's gap before 165.
        {P::Pad, 157, 165, "", "warm", 0.7, 1.0, 0.6, 1.3},
        {P::Pluck, 157, 164, kArpLift, "arp", 0.3, 0.8, 0.3, 1.5},
        {P::Snare, 157, 161, "x.x.x.x.x.x.x.x.", "roll", 0.2, 0.45},
        {P::Snare, 161, 164, "xxxxxxxxxxxxxxxx", "roll", 0.45, 0.8},
        {P::Hat, 157, 164, kHats16, "tick", 0.2, 0.7},
        {P::Kick, 161, 164, kFourOnFloor, "punch", 0.4, 0.8},
        {P::Riser, 157, 165, "", "long", 0.8},
        //   peak 165-180: the new melody and the theme's counter-line, a
        //   break from 178.
        {P::Impact, 165, 167, "", "drop"},
        {P::Riser, 165, 169, "", "fall", 0.5},
        {P::Crash, 165, 166, "", "crash"},
        {P::Crash, 173, 174, "", "crash", 0.7},
        {P::Kick, 165, 178, kKickDropTurn, "heavy"},
        {P::Snare, 165, 177, kBackbeatTurn, "snare"},
        {P::Snare, 177, 178, "x.xX", "snare", 0.7, 1.0},
        {P::Snare, 165, 178, kClapLate, "clap", 0.7},
        {P::Hat, 165, 178, kHats16Turn, "closed", 0.6},
        {P::Hat, 165, 178, kHatsOpen, "open", 0.6},
        {P::Crash, 169, 178, kOffbeats, "ride", 0.35},
        {P::Bass, 165, 178, kBassDropB, "reese", 1.0, 1.0, 1.1, 1.4},
        {P::Pad, 165, 180, "", "wide", 0.7, 0.7, 1.0, 1.4},
        {P::Pad, 165, 178, kStabs, "stab", 0.5},
        {P::Pluck, 165, 178, kArpFlightB, "bright", 0.45},
        {P::Lead, 165, 178, kPeakMelody, "peak"},
        {P::Lead, 165, 178, kPeakCounter, "hook", 0.6},
        {P::Riser, 176, 180, "", "short", 0.7},

        // --- Afterglow 180-198: impact, echoes of the opening, the theme's
        // farewell, the last hit at 193; nothing rings past 198.
        {P::Impact, 180, 182, "", "glow"},
        {P::Crash, 180, 181, "", "crash"},
        {P::Pad, 180, 193, "", "glow", 0.8, 0.6, 1.3, 0.9},
        {P::Sub, 181, 193, "", "low", 0.5, 0.25},
        {P::Pluck, 181, 193, kLights, "glass", 0.9, 0.6},
        {P::Hat, 181, 191, kOffbeats, "tick", 0.5, 0.25},
        {P::Hat, 181, 189, kShaker, "shaker", 0.35, 0.15},
        {P::Kick, 181, 189, kHalfTime, "soft", 0.6, 0.35},
        {P::Lead, 181, 193, kOutroMelody, "soft", 0.75, 0.6},
        {P::Lead, 181, 193, kOutroMelody, "chime", 0.45, 0.3},
        {P::Riser, 189, 193, "", "swell", 0.6},
        {P::Impact, 193, 195, "", "final"},
        {P::Crash, 193, 194, "", "crash", 0.8},
        {P::Kick, 193, 194, "", "heavy"},
        {P::Pad, 193, 195, "", "final"},
        {P::Bass, 193, 195, "", "deep"},
    };
    return s;
}

}  // namespace

const Score& theScore() {
    static const Score s = makeScore();
    return s;
}

}  // namespace synth
