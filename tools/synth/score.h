// The piece as data: sections, chords, and an arrangement of clips that
// repeat small step patterns, expanded into timed note events. The tables
// themselves live in score.cpp; arrangement.cpp turns them into events.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace synth {

enum class Part { Kick, Snare, Hat, Crash, Bass, Sub, Pad, Pluck, Lead, Riser, Impact, Count };
constexpr int kPartCount = static_cast<int>(Part::Count);
const char* partName(Part p);

struct Section {
    const char* name;
    double from, to;  // beats, half-open
};

struct Chord {
    const char* name;
    const char* root;   // bass note
    const char* tones;  // pad voicing, low to high
};

// The chords of `chords` (space separated) last one bar each from `from`;
// the last one lasts until the next row.
struct ProgressionRow {
    double from;
    const char* chords;
};

// A clip repeats its pattern over [from, to). A pattern is a row of
// sixteenth-note steps starting at `from`: one character per step, or
// space-separated tokens when a step needs a note name. '.' is a rest, '-'
// holds the previous note, '|' is ignored (bar lines for the reader).
//   drums: o soft, x normal, X accent
//   bass:  r root, R accented root, o octave up, f fifth
//   pluck: 0-9 chord tone (past the last tone wraps an octave up)
//   lead:  note names (D5, C#5, Bb4); a trailing ! accents the note, a
//          leading ~ slides into it from the lead's previous note
//   pad:   c plays the chord
// An empty pattern is one event covering the whole clip (a held chord per
// chord change for pads and subs).
struct Clip {
    Part part;
    double from, to;
    const char* pattern;
    const char* patch;
    double gainFrom = 1.0, gainTo = 1.0;  // ramps over the clip
    double toneFrom = 1.0, toneTo = 1.0;  // brightness (filter cutoff factor)
};

struct Event {
    Part part;
    int patch = 0;         // index into the part's patch table
    double beat = 0.0;     // start
    double length = 0.0;   // gate, beats
    std::array<int, 8> notes{};
    int noteCount = 0;
    double velocity = 1.0;
    double tone = 1.0;
    int slideFrom = -1;  // lead: MIDI note the pitch glides from, or -1
    uint64_t seed = 0;
};

// Send automation: from `beat` the reverb and echo sends are scaled by these
// factors, gliding linearly to the next row's.
struct SendRow {
    double beat;
    double reverb, delay;
};

struct Score {
    std::vector<Section> sections;
    std::vector<Chord> chords;
    std::vector<ProgressionRow> progression;
    std::vector<Clip> clips;
    std::vector<SendRow> sends;
    std::vector<Section> driving;  // spans whose consecutive four-bar phrases must differ
    std::vector<double> arrivals;  // beats that must land louder than the second before
    double showEndBeat = 0.0;      // where the show stops playing: quiet from here
    double lengthBeats = 0.0;      // rendered length, tail included
};

const Score& theScore();

// Expands the clips into events, sorted by part then time. Fails (returns
// false with a message) on an unknown chord, note, patch or pattern token.
bool buildEvents(const Score& score, std::vector<Event>& out, std::string& error);

// MIDI note number of a name like "C#4" or "Bb1" (C4 = 60); -1 if invalid.
int parseNote(const std::string& name);

}  // namespace synth
