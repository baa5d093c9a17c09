// The score's notation and its expansion into events: note names, pattern
// steps, holds, chord-relative notes, and the real score's timing.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/synth/score.h"
#include "tools/synth/timing.h"

using namespace synth;

namespace {

// A small score around one chord change, to expand single clips against.
Score tinyScore(std::vector<Clip> clips) {
    Score s;
    s.sections = {{"all", 0, 16}};
    s.chords = {{"Dm", "D2", "D3 F3 A3"}, {"Bb", "Bb1", "Bb2 D3 F3"}};
    // The second entry starts at beat 1 and gives each chord four beats, so Dm runs from 1 to 5
    // and Bb takes over at 5. As the last chord, Bb then lasts to the end of the score.
    s.progression = {{0, "Dm"}, {1, "Dm Bb"}};  // Dm 0-5 (one held chord), Bb 5-16
    s.clips = std::move(clips);
    s.lengthBeats = 16;
    return s;
}

// A failed build is recorded but does not stop the test, since a fatal assertion cannot return a
// value. Callers therefore assert the event count before they index the result.
std::vector<Event> expand(std::vector<Clip> clips) {
    std::vector<Event> ev;
    std::string err;
    EXPECT_TRUE(buildEvents(tinyScore(std::move(clips)), ev, err)) << err;
    return ev;
}

// Fails the calling test if the clips expand after all; otherwise hands back the message for an
// exact comparison.
std::string errorOf(std::vector<Clip> clips) {
    std::vector<Event> ev;
    std::string err;
    EXPECT_FALSE(buildEvents(tinyScore(std::move(clips)), ev, err));
    return err;
}

}  // namespace

TEST(Timing, EventSamplesFollowTheShowsClock) {
    struct {
        double beat;
        int64_t sample;
    } cases[] = {
        {0.0, 0},         {1.0, 26198},       {0.25, 6550},       // 6549.505 rounds up
        {21.0, 550158},   {37.0, 969327},     {69.0, 1807663},    // 969326.74, 1807663.38
        {180.0, 4715644}, {193.0, 5056218},   {206.0, 5396792},   // 4715643.6, 5056217.86, 5396792.12
    };
    // Each beat must be converted on its own. Adding up whole-sample beats would drift: 193 *
    // 26198 is 5056214, four samples short of the 5056218 wanted here.
    for (const auto& c : cases) EXPECT_EQ(beatToSample(c.beat), c.sample) << "beat " << c.beat;
    EXPECT_DOUBLE_EQ(barToBeat(0), 1.0);
    // One pickup beat comes before bar 0 and a bar has four beats: 1 + 4 * 44 = 177.
    EXPECT_DOUBLE_EQ(barToBeat(44), 177.0);
}

TEST(Notation, NoteNames) {
    struct {
        const char* name;
        int midi;
    } cases[] = {{"C4", 60}, {"A4", 69}, {"C#5", 73}, {"Bb1", 34}, {"B1", 35}, {"Cb4", 59}, {"G9", 127},
                 {"H2", -1}, {"C", -1},  {"C#", -1},  {"Cx4", -1}, {"", -1},  {"A-1", -1}};
    // The number is 12 * (octave + 1) plus the semitone, and the octave belongs to the letter, so
    // Cb4 is 60 - 1 = 59. Anything unreadable gives -1, including a missing or negative octave.
    for (const auto& c : cases) EXPECT_EQ(parseNote(c.name), c.midi) << c.name;
}

TEST(Arrangement, DrumStepsLandOnSixteenthsWithTheirVelocities) {
    // Eight quarter-beat steps fill two beats, so the second pass starts at beat 3. Its x would
    // fall on beat 4, which is the clip's end and already outside it, leaving five hits.
    auto ev = expand({{Part::Kick, 1, 4, "X.o.x...", "punch"}});  // repeats after two beats
    struct {
        double beat, velocity;
    } want[] = {{1.0, 1.0}, {1.5, 0.45}, {2.0, 0.75}, {3.0, 1.0}, {3.5, 0.45}};
    ASSERT_EQ(ev.size(), std::size(want));
    for (size_t i = 0; i < ev.size(); ++i) {
        EXPECT_DOUBLE_EQ(ev[i].beat, want[i].beat) << i;
        EXPECT_DOUBLE_EQ(ev[i].velocity, want[i].velocity) << i;
    }
}

TEST(Arrangement, HoldsExtendNotesAndTheClipEndCutsThem) {
    auto ev = expand({{Part::Lead, 0, 1.75, "D5 - - . E5 - - -", "lead"}});
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].notes[0], 74);
    // The note's own step and two dashes make 3 * 0.25 beats; the dot ends the hold.
    EXPECT_DOUBLE_EQ(ev[0].length, 0.75);
    EXPECT_EQ(ev[1].notes[0], 76);
    EXPECT_DOUBLE_EQ(ev[1].beat, 1.0);
    EXPECT_DOUBLE_EQ(ev[1].length, 0.75);  // four steps written, three fit
}

TEST(Arrangement, LeadAccentsAndSlides) {
    auto ev = expand({{Part::Lead, 0, 1, "D5! - ~E5 ~C5!", "lead", 0.5, 0.5}});
    ASSERT_EQ(ev.size(), 3u);
    // slideFrom holds the pitch of the note before, even across a hold, and -1 means no slide.
    const int notes[] = {74, 76, 72}, slides[] = {-1, 74, 76};
    const double velocity[] = {0.5, 0.5 * 0.8, 0.5};  // accents take the clip's gain in full
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ev[i].notes[0], notes[i]) << i;
        EXPECT_EQ(ev[i].slideFrom, slides[i]) << i;
        EXPECT_DOUBLE_EQ(ev[i].velocity, velocity[i]) << i;
    }
    EXPECT_EQ(errorOf({{Part::Lead, 0, 1, "! - - -", "lead"}}), "lead note '!'");
    EXPECT_EQ(errorOf({{Part::Lead, 0, 1, "~D5 - - -", "lead"}}), "lead slide '~D5' has no note before it");
}

TEST(Arrangement, ChordRelativeNotesFollowTheProgression) {
    // Dm (root D2 = 38, tones 50 53 57) until beat 5, then Bb (root 34).
    auto bass = expand({{Part::Bass, 4, 6, "r.o.f.R.", "round"}});
    ASSERT_EQ(bass.size(), 4u);
    // The steps fall on beats 4, 4.5, 5 and 5.5, so the chord changes halfway. r is Dm's root 38
    // and o the octave above it, 50; f is a fifth over Bb's root, 34 + 7 = 41, and R that root
    // itself.
    const int bassNotes[] = {38, 50, 41, 34};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(bass[i].notes[0], bassNotes[i]) << i;
    EXPECT_GT(bass[3].velocity, bass[0].velocity);  // R is accented

    auto pluck = expand({{Part::Pluck, 0, 1, "0345", "arp"}});
    // Digits index the chord's three tones from zero. Digit 5 is tone 5 % 3 = 2, one octave up: 57
    // + 12 = 69.
    const int pluckNotes[] = {50, 62, 65, 69};  // past the last tone wraps up an octave
    ASSERT_EQ(pluck.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(pluck[i].notes[0], pluckNotes[i]) << i;
}

TEST(Arrangement, HeldPadsPlayOneNotePerChordAndMergeRepeats) {
    auto ev = expand({{Part::Pad, 0, 9, "", "warm"}});
    ASSERT_EQ(ev.size(), 2u);  // the pickup's Dm and bar one's Dm are one chord
    EXPECT_DOUBLE_EQ(ev[0].beat, 0.0);
    EXPECT_DOUBLE_EQ(ev[0].length, 5.0);
    ASSERT_EQ(ev[0].noteCount, 3);
    EXPECT_EQ(ev[0].notes[1], 53);
    EXPECT_DOUBLE_EQ(ev[1].beat, 5.0);
    EXPECT_DOUBLE_EQ(ev[1].length, 4.0);  // cut at the clip's end
    EXPECT_EQ(ev[1].notes[0], 46);
}

TEST(Arrangement, GainAndToneRampAcrossTheClip) {
    // Each hit takes the ramp's value at its own beat. The hit on beat 3 is three quarters
    // through, so gain is 0.75 and tone 1.25; the end values belong to beat 4, where no hit falls.
    auto ev = expand({{Part::Snare, 0, 4, "X...", "snare", 0.0, 1.0, 2.0, 1.0}});
    ASSERT_EQ(ev.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(ev[i].velocity, 0.25 * static_cast<double>(i), 1e-12);
        EXPECT_NEAR(ev[i].tone, 2.0 - 0.25 * static_cast<double>(i), 1e-12);
    }
}

TEST(Arrangement, ReportsWhatItCannotRead) {
    struct {
        Clip clip;
        const char* message;
    } cases[] = {
        {{Part::Kick, 0, 1, "x...", "nope"}, "unknown kick patch nope"},
        {{Part::Kick, 0, 1, "x.q.", "punch"}, "drum step 'q'"},
        {{Part::Lead, 0, 1, "D5 - H5 -", "lead"}, "lead note 'H5'"},
        {{Part::Bass, 0, 1, "r.z.", "round"}, "bass step 'z'"},
        {{Part::Pad, 0, 1, "c.x.", "stab"}, "pad step 'x'"},
        {{Part::Riser, 0, 1, "x...", "long"}, "riser takes no pattern"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf({c.clip}), c.message);

    // Here the fault is in the progression and there are no clips, so chord names must be checked
    // even when nothing plays them.
    Score s = tinyScore({});
    s.progression.push_back({9, "Dm Xm7"});
    std::vector<Event> ev;
    std::string err;
    EXPECT_FALSE(buildEvents(s, ev, err));
    EXPECT_EQ(err, "unknown chord Xm7");
}

TEST(TheScore, FitsTheShowsTimeline) {
    const Score& s = theScore();
    std::vector<Event> ev;
    std::string err;
    ASSERT_TRUE(buildEvents(s, ev, err)) << err;
    // 206 beats plus only a short tail.
    EXPECT_GE(s.lengthBeats, 206.0);
    EXPECT_LT(s.lengthBeats, 206.5);

    double last = 0.0;
    for (const Event& e : ev) {
        ASSERT_GE(e.beat, 0.0);
        // Takes the latest start, not the latest end, so ringing tails do not count.
        last = std::max(last, e.beat);
        if (e.part == Part::Kick) {
            EXPECT_EQ(e.beat, std::floor(e.beat)) << "kick off the beat at " << e.beat;
        }
    }
    EXPECT_DOUBLE_EQ(last, 193.0);  // the last hit; only tails after it
    EXPECT_EQ(s.showEndBeat, 198.0);

    // The sections tile the whole render and every arrival starts one.
    ASSERT_FALSE(s.sections.empty());
    EXPECT_EQ(s.sections.front().from, 0.0);
    EXPECT_GE(s.sections.back().to, 206.0);
    // Exact equality rules out both gaps and overlaps between neighbours.
    for (size_t i = 1; i < s.sections.size(); ++i) EXPECT_EQ(s.sections[i].from, s.sections[i - 1].to) << i;
    const std::vector<double> arrivals = {21, 37, 69, 101, 133, 165, 180, 193};
    EXPECT_EQ(s.arrivals, arrivals);

    // Every arrival gets a riser that ends on it and an impact on it.
    for (double boundary : s.arrivals) {
        bool riser = false, impact = false;
        for (const Event& e : ev) {
            // Compared as samples because beat + length may miss the boundary by a rounding error.
            // The impact's beat is compared directly, with no sum involved.
            if (e.part == Part::Riser && beatToSample(e.beat + e.length) == beatToSample(boundary)) riser = true;
            if (e.part == Part::Impact && e.beat == boundary) impact = true;
        }
        EXPECT_TRUE(riser) << "no riser into beat " << boundary;
        EXPECT_TRUE(impact) << "no impact on beat " << boundary;
    }
}
