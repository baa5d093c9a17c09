// The piece: D minor, 101 BPM, 206 beats. Bars start at beats 1, 5, 9, ...
// (beat 0 is a pickup). Each section below is a block of clips; the
// patterns are sixteenth-note steps (see score.h for the alphabet).
#include "tools/synth/score.h"

namespace synth {
namespace {

// Recurring patterns, named so the arrangement reads like a track sheet.
constexpr const char* kFourOnFloor = "x...x...x...x...";
constexpr const char* kKickDrop = "X...x...X...x...";
constexpr const char* kHalfTime = "x.......x.......";
constexpr const char* kBackbeat = "....X.......X...|....X.......X..o";
constexpr const char* kBackbeatGhost = "....X.....o.X...|....X.......X.o.";
constexpr const char* kSnareFill = "....x...x.x.xxxX";
constexpr const char* kHatsClosed = "oo.ooo.ooo.ooo.o";
constexpr const char* kHatsOpen = "..X...X...X...X.";
constexpr const char* kHats16 = "xoxoxoxoxoxoxoxo";
constexpr const char* kOffbeats = "..x...x...x...x.";
constexpr const char* kShaker = "oxoooxoooxoooxox";

constexpr const char* kBassOffbeat = "..r-..r-..r-..ro";
constexpr const char* kBassGallop = ".rro.rro.rro.rro";
constexpr const char* kBassDrop = "R---r--rR---r-o-";
constexpr const char* kBassRolling = ".rrr.rrr.rrr.ror";
constexpr const char* kBassHeld = "r---------------";

constexpr const char* kArpLift = "0123423101234542";
constexpr const char* kArpDrop = "0.4.2.5.0.4.2.6.";
constexpr const char* kArpFlight = "0213021302130213";
constexpr const char* kLights = "0.......2.......|4.......3.......";
constexpr const char* kStabs = "..c...c...c...c.";

// Scene 5's melody, eight bars over Bb C Dm Dm Bb C F A.
constexpr const char* kFlightMelody =
    "D5 - - - F5 - - - E5 - D5 - C5 - D5 - | E5 - - - - - - - G5 - - - E5 - C5 - | "
    "F5 - - - - - E5 - D5 - - - A4 - - - | D5 - - - - - - - - - - - C5 - D5 - | "
    "D5 - - - F5 - - - E5 - D5 - C5 - D5 - | E5 - - - - - - - G5 - - - A5 - G5 - | "
    "A5 - - - - - G5 - F5 - - - E5 - C5 - | C#5 - - - - - - - E5 - - - A4 - - -";
// The climax's answer, over Dm Bb F C.
constexpr const char* kClimaxMelody =
    "A5 - - - - - G5 - F5 - - - E5 - F5 - | D5 - - - - - - - - - - - F5 - - - | "
    "C5 - - - - - A4 - C5 - - - F5 - - - | E5 - - - - - - - G5 - - - E5 - D5 -";
// The breakdown remembers the flight theme, slower, over Gm9 Bbmaj9.
constexpr const char* kBreakdownMelody =
    "D5 - - - - - - - Bb4 - - - C5 - D5 - | F5 - - - - - - - E5 - - - D5 - C5 -";
// Farewell over Dm9 Bbmaj9 Gm9 A7sus4-A7.
constexpr const char* kOutroMelody =
    "A4 - - - - - - - - - - - - - - - | D5 - - - - - - - F5 - - - - - - - | "
    "E5 - - - - - - - D5 - - - - - - - | D5 - - - - - - - C#5 - - - - - - -";

Score makeScore() {
    Score s;
    s.sections = {
        {"Ignition", 0, 21}, {"Reveal", 21, 37}, {"Lift-off", 37, 69}, {"Drop", 69, 101},
        {"Flight", 101, 133}, {"Climax", 133, 149}, {"Breakdown", 149, 157}, {"Build", 157, 165},
        {"Peak", 165, 180}, {"Afterglow", 180, 198}, {"Tail", 198, 206},
    };
    s.arrivals = {21, 37, 69, 101, 133, 165, 180, 197};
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
        {181, "Dm9 Bbmaj9 Gm9 A7sus4"}, {195, "A7"},
        {197, "Dmadd9"},                                   // last hit
    };

    using P = Part;
    s.clips = {
        // --- Ignition 0-21: pads and a pulsing sub from black, lights, riser.
        {P::Pad, 0, 21, "", "warm", 0.9, 1.4, 0.45, 1.0},
        {P::Sub, 0, 21, "", "swell", 0.4, 1.3},
        {P::Pluck, 1, 21, kLights, "glass", 0.8, 1.0},
        {P::Riser, 13, 21, "", "long"},

        // --- Reveal 21-37: kick and bass enter.
        {P::Impact, 21, 23, "", "impact"},
        {P::Crash, 21, 22, "", "crash", 0.8},
        {P::Kick, 21, 37, kFourOnFloor, "punch", 0.85, 1.0},
        {P::Bass, 21, 37, kBassOffbeat, "round"},
        {P::Pad, 21, 37, "", "warm", 0.9},
        {P::Pluck, 21, 37, kLights, "glass", 0.45},
        {P::Hat, 29, 37, kOffbeats, "shaker", 0.35, 0.8},
        {P::Riser, 33, 37, "", "short"},

        // --- Lift-off 37-69: full groove, lead arpeggio.
        {P::Impact, 37, 39, "", "impact", 0.8},
        {P::Crash, 37, 38, "", "crash"},
        {P::Kick, 37, 69, kFourOnFloor, "punch"},
        {P::Hat, 37, 69, kHatsClosed, "closed", 1.0},
        {P::Hat, 37, 69, kHatsOpen, "open", 0.8},
        {P::Hat, 37, 69, kShaker, "shaker", 0.7},
        {P::Bass, 37, 69, kBassGallop, "gallop"},
        {P::Pad, 37, 69, "", "wide", 0.6},
        {P::Pluck, 37, 69, kArpLift, "arp", 0.8, 1.0, 0.6, 1.4},
        {P::Snare, 65, 69, kSnareFill, "roll", 0.4, 0.8},
        {P::Riser, 61, 69, "", "long"},

        // --- Drop 69-101: heavier bass, snare, stabs.
        {P::Impact, 69, 71, "", "impact"},
        {P::Crash, 69, 70, "", "crash"},
        {P::Crash, 85, 86, "", "crash", 0.7},
        {P::Kick, 69, 101, kKickDrop, "heavy"},
        {P::Snare, 69, 97, kBackbeat, "snare"},
        {P::Snare, 97, 101, kSnareFill, "snare", 0.7, 1.0},
        {P::Hat, 69, 101, kHatsClosed, "closed"},
        {P::Hat, 69, 101, kHatsOpen, "open", 0.7},
        {P::Bass, 69, 101, kBassDrop, "reese"},
        {P::Pad, 69, 101, "", "warm", 0.45},
        {P::Pad, 69, 101, kStabs, "stab", 0.6},
        {P::Pluck, 69, 101, kArpDrop, "bright", 0.7},
        {P::Riser, 97, 101, "", "short"},

        // --- Flight 101-133: driving, new melody.
        {P::Impact, 101, 103, "", "impact", 0.8},
        {P::Crash, 101, 102, "", "crash"},
        {P::Crash, 117, 118, "", "crash", 0.7},
        {P::Kick, 101, 133, kFourOnFloor, "punch"},
        {P::Snare, 101, 129, kBackbeatGhost, "snare"},
        {P::Snare, 129, 133, kSnareFill, "snare", 0.6, 1.0},
        {P::Hat, 101, 133, kHats16, "closed", 0.8},
        {P::Crash, 101, 133, kOffbeats, "ride", 0.5},
        {P::Bass, 101, 133, kBassRolling, "rolling"},
        {P::Pad, 101, 133, "", "wide", 0.55},
        {P::Lead, 101, 133, kFlightMelody, "lead"},
        {P::Pluck, 101, 133, kArpFlight, "arp", 0.4},
        {P::Riser, 125, 133, "", "long"},

        // --- Climax 133-149: everything, the answer melody.
        {P::Impact, 133, 135, "", "impact"},
        {P::Crash, 133, 134, "", "crash"},
        {P::Kick, 133, 149, kKickDrop, "heavy"},
        {P::Snare, 133, 149, kBackbeat, "snare"},
        {P::Hat, 133, 149, kHatsClosed, "closed"},
        {P::Hat, 133, 149, kHatsOpen, "open", 0.7},
        {P::Bass, 133, 149, kBassDrop, "reese"},
        {P::Pad, 133, 149, "", "wide", 0.6},
        {P::Pluck, 133, 149, kArpLift, "bright", 0.6},
        {P::Lead, 133, 149, kClimaxMelody, "lead"},
        //   breakdown 149-157, build 157-165
        {P::Pad, 149, 165, "", "warm", 0.9, 1.0, 0.5, 1.2},
        {P::Sub, 149, 165, "", "low", 0.7, 1.0},
        {P::Pluck, 149, 165, kArpLift, "arp", 0.5, 0.9, 0.3, 1.5},
        {P::Lead, 149, 157, kBreakdownMelody, "soft", 0.8},
        {P::Snare, 157, 161, "x.x.x.x.x.x.x.x.", "roll", 0.2, 0.5},
        {P::Snare, 161, 165, "xxxxxxxxxxxxxxxx", "roll", 0.5, 1.0},
        {P::Hat, 157, 165, kHats16, "closed", 0.2, 0.8},
        {P::Kick, 161, 165, kFourOnFloor, "punch", 0.4, 0.9},
        {P::Riser, 157, 165, "", "long"},
        //   peak 165-180
        {P::Impact, 165, 167, "", "impact"},
        {P::Crash, 165, 166, "", "crash"},
        {P::Kick, 165, 180, kKickDrop, "heavy"},
        {P::Snare, 165, 177, kBackbeat, "snare"},
        {P::Snare, 177, 180, "....x.x.xxxX", "snare", 0.7, 1.0},
        {P::Hat, 165, 180, kHatsClosed, "closed"},
        {P::Hat, 165, 180, kHatsOpen, "open", 0.7},
        {P::Bass, 165, 180, kBassDrop, "reese"},
        {P::Pad, 165, 180, "", "wide", 0.7},
        {P::Pad, 165, 180, kStabs, "stab", 0.5},
        {P::Pluck, 165, 180, kArpFlight, "bright", 0.6},
        {P::Lead, 165, 180, kFlightMelody, "lead"},
        {P::Riser, 176, 180, "", "short"},

        // --- Afterglow 180-198: impact, echoes of the opening, last hit at 197.
        {P::Impact, 180, 182, "", "impact"},
        {P::Crash, 180, 181, "", "crash"},
        {P::Pad, 180, 197, "", "warm", 1.3, 0.9, 1.0, 0.6},
        {P::Sub, 181, 197, "", "low", 0.8, 0.3},
        {P::Pluck, 181, 197, kLights, "glass", 0.9, 0.6},
        {P::Kick, 181, 193, kHalfTime, "soft", 0.7, 0.35},
        {P::Lead, 181, 197, kOutroMelody, "soft", 1.0, 0.8},
        {P::Riser, 193, 197, "", "swell", 0.6},
        {P::Impact, 197, 199, "", "final"},
        {P::Crash, 197, 198, "", "crash"},
        {P::Kick, 197, 198, "", "heavy"},
        {P::Pad, 197, 199, "", "final"},
        {P::Bass, 197, 199, "", "deep"},
    };
    return s;
}

}  // namespace

const Score& theScore() {
    static const Score s = makeScore();
    return s;
}

}  // namespace synth
