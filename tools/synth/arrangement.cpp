// Expands the score's clips into note events: splits patterns into steps,
// resolves chord-relative notes against the progression and applies the
// clips' gain and tone ramps.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

#include "tools/synth/patches.h"
#include "tools/synth/score.h"

namespace synth {

// Turns a Score into a flat list of events, ordered by part and then by beat. buildEvents clears
// the output and runs an Expander, which resolves the chords to MIDI notes, lays the progression
// out as segments and only then expands the clips, because clip notes are looked up through both.
// Clips with a pattern go step by step through hitNotes, those without one through expandHeld, and
// both start from base. The first failure leaves a message in the caller's error string and ends
// the run with false; events added before it stay in the output.
const char* partName(Part p) {
    static const char* const names[kPartCount] = {"kick", "snare", "hat",   "crash", "bass",  "sub",
                                                  "pad",  "pluck", "lead", "riser", "impact"};
    int i = static_cast<int>(p);
    return i >= 0 && i < kPartCount ? names[i] : "?";
}

// Reads a letter, an optional # or b, then octave digits, with C4 as 60: A4 is (4 + 1) * 12 + 9 =
// 69. The pitch class may leave 0..11 and so crosses the octave: Cb4 is 59, B#4 is 72. A minus is
// not a digit, so negative octaves are refused. -1 means unreadable or outside 0..127.
int parseNote(const std::string& name) {
    static const int kPitchClass[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2) return -1;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') return -1;
    int pc = kPitchClass[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#') pc += 1, ++i;
    else if (name[i] == 'b') pc -= 1, ++i;
    if (i >= name.size()) return -1;
    int octave = 0;
    for (; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
        octave = octave * 10 + (name[i] - '0');
    }
    int midi = (octave + 1) * 12 + pc;
    return midi >= 0 && midi <= 127 ? midi : -1;
}

namespace {

std::vector<std::string> splitWords(const char* text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Pattern steps: characters, or words when the pattern has spaces.
std::vector<std::string> tokenize(const char* pattern) {
    std::vector<std::string> raw;
    // Steps of several characters, such as D5!, need the spaces; otherwise each character becomes
    // a step of its own.
    if (std::strchr(pattern, ' ')) raw = splitWords(pattern);
    else
        for (const char* c = pattern; *c; ++c) raw.emplace_back(1, *c);
    std::vector<std::string> out;
    // Bar lines take no time: x...|x... is 8 steps.
    for (auto& t : raw)
        if (t != "|") out.push_back(t);
    return out;
}

struct ResolvedChord {
    int root = 0;
    std::vector<int> tones;
};

struct Segment {
    double from, to;
    int chord;  // index into the resolved chords
};

uint64_t mixSeed(uint64_t a, uint64_t b) {
    uint64_t h = a * 0x100000001B3ull ^ (b + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
    h ^= h >> 31;
    return h * 0xBF58476D1CE4E5B9ull;
}

class Expander {
public:
    Expander(const Score& s, std::vector<Event>& out, std::string& err) : s_(s), out_(out), err_(err) {}

    bool run() {
        if (!resolveChords() || !buildSegments()) return false;
        for (size_t c = 0; c < s_.clips.size(); ++c)
            if (!expand(static_cast<int>(c), s_.clips[c])) return false;
        // The sort is stable, so events of the same part and beat keep the order of their clips in
        // the score.
        std::stable_sort(out_.begin(), out_.end(), [](const Event& a, const Event& b) {
            if (a.part != b.part) return a.part < b.part;
            return a.beat < b.beat;
        });
        return true;
    }

private:
    bool fail(const std::string& m) {
        err_ = m;
        return false;
    }

    bool resolveChords() {
        for (const Chord& c : s_.chords) {
            ResolvedChord r;
            r.root = parseNote(c.root);
            if (r.root < 0) return fail(std::string("chord ") + c.name + ": bad root " + c.root);
            for (auto& w : splitWords(c.tones)) {
                int n = parseNote(w);
                if (n < 0) return fail(std::string("chord ") + c.name + ": bad tone " + w);
                r.tones.push_back(n);
            }
            // Pluck steps divide by the number of tones, so an empty chord must not get through.
            if (r.tones.empty() || r.tones.size() > 8) return fail(std::string("chord ") + c.name + ": 1 to 8 tones");
            // One entry per score chord, in the same order, so an index from chordIndex fits this
            // list too.
            chords_.push_back(r);
        }
        return true;
    }

    int chordIndex(const std::string& name) const {
        for (size_t i = 0; i < s_.chords.size(); ++i)
            if (name == s_.chords[i].name) return static_cast<int>(i);
        return -1;
    }

    bool buildSegments() {
        for (size_t r = 0; r < s_.progression.size(); ++r) {
            const ProgressionRow& row = s_.progression[r];
            // A row lasts until the next one starts, the last row until the end of the score.
            double end = r + 1 < s_.progression.size() ? s_.progression[r + 1].from : s_.lengthBeats;
            auto names = splitWords(row.chords);
            for (size_t i = 0; i < names.size(); ++i) {
                int c = chordIndex(names[i]);
                if (c < 0) return fail("unknown chord " + names[i]);
                double from = row.from + 4.0 * static_cast<double>(i);
                // Each chord gets 4 beats and the row's last one is held to the end: two chords in
                // a row from 0 to 16 give 0-4 and 4-16. Chords that do not fit are cut at the
                // row's end.
                double to = i + 1 < names.size() ? std::min(from + 4.0, end) : end;
                if (from >= end) break;
                // This also joins equal chords across two rows, provided one ends exactly where
                // the other starts.
                if (!segments_.empty() && segments_.back().chord == c && segments_.back().to == from)
                    segments_.back().to = to;  // a held chord is one pad note, not a retrigger
                else
                    segments_.push_back({from, to, c});
            }
        }
        return true;
    }

    // The last segment that has started by this beat wins, which relies on segments_ being in time
    // order. A beat before the first segment gets the first chord.
    const ResolvedChord& chordAt(double beat) const {
        int c = segments_.front().chord;
        for (const Segment& g : segments_)
            if (g.from <= beat + 1e-9) c = g.chord;
        return chords_[static_cast<size_t>(c)];
    }

    // Linear over the clip and clamped at its ends: 0.2 to 1.0 over beats 16 to 32 gives 0.4 at
    // beat 20. A clip without length gives a.
    static double ramp(double a, double b, const Clip& c, double beat) {
        double x = c.to > c.from ? (beat - c.from) / (c.to - c.from) : 0.0;
        return a + (b - a) * std::clamp(x, 0.0, 1.0);
    }

    Event base(int clipIndex, const Clip& c, int patch, double beat, double length, uint64_t step) const {
        Event e;
        e.part = c.part;
        e.patch = patch;
        e.beat = beat;
        e.length = length;
        // Gain and tone are read once, at the event's start, so a long held event carries the
        // value of its first beat.
        e.velocity = ramp(c.gainFrom, c.gainTo, c, beat);
        e.tone = ramp(c.toneFrom, c.toneTo, c, beat);
        // The step index is part of the seed, so repeats of a pattern are seeded separately; the
        // clip index makes seeds depend on the order of the clips.
        e.seed = mixSeed(mixSeed(static_cast<uint64_t>(c.part), static_cast<uint64_t>(clipIndex)), step);
        return e;
    }

    static void setNotes(Event& e, const std::vector<int>& notes) {
        e.noteCount = static_cast<int>(std::min(notes.size(), e.notes.size()));
        for (int i = 0; i < e.noteCount; ++i) e.notes[static_cast<size_t>(i)] = notes[static_cast<size_t>(i)];
    }

    // Clips without a pattern: one event per chord for the chord-following
    // parts, otherwise one event spanning the clip.
    void expandHeld(int ci, const Clip& c, int patch) {
        bool followsChords = c.part == Part::Pad || c.part == Part::Sub || c.part == Part::Bass;
        if (!followsChords) {
            out_.push_back(base(ci, c, patch, c.from, c.to - c.from, 0));
            return;
        }
        uint64_t k = 0;
        for (const Segment& g : segments_) {
            // Only the overlap of chord and clip becomes an event: a chord at 4-8 in a clip
            // starting at 6 gives 6-8.
            double from = std::max(g.from, c.from), to = std::min(g.to, c.to);
            if (to <= from) continue;
            Event e = base(ci, c, patch, from, to - from, k++);
            const ResolvedChord& ch = chords_[static_cast<size_t>(g.chord)];
            if (c.part == Part::Pad) setNotes(e, ch.tones);
            else setNotes(e, {ch.root});
            out_.push_back(e);
        }
    }

    // Reads one step into e, whose velocity already holds the clip's gain, so the step levels
    // multiply it.
    bool hitNotes(const Clip& c, const std::string& tok, double beat, Event& e) {
        static const char* const kDrumLevels = "oxX";
        static const double kDrumVelocity[3] = {0.45, 0.75, 1.0};
        const ResolvedChord& ch = chordAt(beat);
        switch (c.part) {
            case Part::Kick: case Part::Snare: case Part::Hat: case Part::Crash: {
                const char* p = tok.size() == 1 ? std::strchr(kDrumLevels, tok[0]) : nullptr;
                // strchr also matches the closing zero of the list, which the *p test rules out.
                if (!p || !*p) return fail("drum step '" + tok + "'");
                e.velocity *= kDrumVelocity[p - kDrumLevels];
                return true;
            }
            case Part::Bass: {
                static const char* const kSteps = "rRof";
                static const int kOffset[4] = {0, 0, 12, 7};
                const char* p = tok.size() == 1 ? std::strchr(kSteps, tok[0]) : nullptr;
                if (!p || !*p) return fail("bass step '" + tok + "'");
                // kOffset follows kSteps letter by letter: with the root at 36, f plays 43 and o
                // plays 48. r and R play the same note and differ only in velocity.
                setNotes(e, {ch.root + kOffset[p - kSteps]});
                e.velocity *= tok[0] == 'R' ? 1.0 : 0.8;
                return true;
            }
            case Part::Pluck: {
                if (tok.size() != 1 || !std::isdigit(static_cast<unsigned char>(tok[0])))
                    return fail("pluck step '" + tok + "'");
                int d = tok[0] - '0';
                int n = static_cast<int>(ch.tones.size());
                // Digits beyond the chord wrap around an octave higher. With 3 tones, counted from
                // 0, step 4 is tone 1 plus 12 and step 7 is tone 1 plus 24.
                setNotes(e, {ch.tones[static_cast<size_t>(d % n)] + 12 * (d / n)});
                return true;
            }
            case Part::Lead: {
                // "D5!" is an accent; unaccented notes play a little softer.
                // "~D5" glides in from the clip's previous note.
                std::string name = tok;
                // The slide mark is taken off the front before the accent comes off the back, so
                // ~D5! is both.
                const bool slide = name.size() > 1 && name.front() == '~';
                if (slide) name.erase(0, 1);
                const bool accent = name.size() > 1 && name.back() == '!';
                if (accent) name.pop_back();
                int n = parseNote(name);
                if (n < 0) return fail("lead note '" + tok + "'");
                if (slide && lastLeadNote_ < 0) return fail("lead slide '" + tok + "' has no note before it");
                setNotes(e, {n});
                e.velocity *= accent ? 1.0 : 0.8;
                // Must come before lastLeadNote_ is overwritten, or the note would slide from
                // itself.
                e.slideFrom = slide ? lastLeadNote_ : -1;
                lastLeadNote_ = n;
                return true;
            }
            case Part::Pad:
                if (tok != "c") return fail("pad step '" + tok + "'");
                setNotes(e, ch.tones);
                return true;
            default:
                return fail(std::string(partName(c.part)) + " takes no pattern");
        }
    }

    bool expand(int ci, const Clip& c) {
        int patch = findPatch(c.part, c.patch);
        if (patch < 0) return fail(std::string("unknown ") + partName(c.part) + " patch " + c.patch);
        if (!*c.pattern) {
            expandHeld(ci, c, patch);
            return true;
        }
        auto tokens = tokenize(c.pattern);
        if (tokens.empty()) return fail("empty pattern");
        // Reset for each clip, so a slide cannot start from another clip's note; within the clip
        // it carries over pattern repeats.
        lastLeadNote_ = -1;
        const size_t n = tokens.size();
        // A step is a quarter beat and the pattern repeats to the clip's end: a clip from 0 to 4
        // has 16 steps and plays an 8-step pattern twice.
        for (size_t k = 0;; ++k) {
            double beat = c.from + 0.25 * static_cast<double>(k);
            // The tolerance keeps a rounding error from adding a step at the clip's end.
            if (beat >= c.to - 1e-9) break;
            const std::string& tok = tokens[k % n];
            // A "-" seen here was already counted into the note before it, or follows a rest, and
            // starts nothing.
            if (tok == "." || tok == "-") continue;
            // Counts the "-" steps that follow, also past the pattern's end into its repeat: x--.
            // holds for 3 steps, 0.75 beats.
            size_t len = 1;
            while (c.from + 0.25 * static_cast<double>(k + len) < c.to - 1e-9 && tokens[(k + len) % n] == "-") ++len;
            // Trims the last step when the clip is not a whole number of steps: 0.6 beats end with
            // a step of 0.1.
            double length = std::min(0.25 * static_cast<double>(len), c.to - beat);
            Event e = base(ci, c, patch, beat, length, k);
            if (!hitNotes(c, tok, beat, e)) return false;
            out_.push_back(e);
        }
        return true;
    }

    const Score& s_;
    std::vector<Event>& out_;
    std::string& err_;
    std::vector<ResolvedChord> chords_;
    int lastLeadNote_ = -1;  // the current clip's last lead note, for slides
    std::vector<Segment> segments_;
};

}  // namespace

bool buildEvents(const Score& score, std::vector<Event>& out, std::string& error) {
    // Expander only appends and then sorts the whole list, so events from an earlier call would
    // get mixed in.
    out.clear();
    Expander x(score, out, error);
    return x.run();
}

}  // namespace synth
