// The check's figures and goals: arrivals measured in the right seconds,
// width per band, the air floor, and every goal reported when missed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tools/synth/band_measure.h"
#include "tools/synth/filters.h"
#include "tools/synth/music_figures.h"
#include "tools/synth/noise.h"
#include "tools/synth/oscillator.h"
#include "tools/synth/timing.h"

using namespace synth;

namespace {

// Two sections around one arrival at beat 4; the show ends at beat 8.
Score twoSections() {
    Score s;
    s.sections = {{"A", 0, 4}, {"B", 4, 8}};
    s.arrivals = {4};
    s.showEndBeat = 8;
    s.lengthBeats = 10;
    return s;
}

// A 1 kHz tone whose amplitude is `amp(seconds)`, the same on both sides.
StereoBuffer toneTrack(double beats, const std::function<double(double)>& amp) {
    StereoBuffer b(static_cast<size_t>(beats * kSamplesPerBeat));
    for (size_t i = 0; i < b.frames(); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        b.l[i] = b.r[i] = static_cast<float>(amp(t) * std::sin(kTwoPi * 1000.0 * t));
    }
    return b;
}

// Figures that meet every goal; each case below breaks one.
MusicFigures passing() {
    MusicFigures f;
    f.integratedLufs = -12.0;
    f.truePeakDb = -1.3;
    f.rangeLu = 7.0;
    f.afterEndLufs = -70.0;
    for (const char* name : {"Lift-off", "Drop", "Climax", "Breakdown", "Peak"}) {
        SectionFigures s;
        s.name = name;
        s.to = 1.0;
        s.lufs = -12.0;
        s.corrLow = 0.98;
        s.corrHigh = 0.7;
        s.slopeDbPerOctave = -5.0;
        f.sections.push_back(s);
    }
    f.sections[1].lufs = -9.5;   // Drop 2.5 LU over Lift-off
    f.sections[3].lufs = -17.0;  // Breakdown 5 LU under Climax and Peak
    ArrivalFigure a;
    a.beat = 21;
    a.beforeLufs = -14.0;
    a.afterLufs = -11.0;
    f.arrivals.push_back(a);
    return f;
}

}  // namespace

TEST(Figures, ArrivalComparesTheSecondsEitherSideOfTheDownbeat) {
    const double at = 4.0 * kSamplesPerBeat / kSampleRate;  // seconds
    struct {
        const char* what;
        std::function<double(double)> amp;
        double lu;
    } cases[] = {
        {"twice as loud after", [=](double t) { return t < at ? 0.05 : 0.1; }, 6.02},
        {"a riser peaking in the last 0.4 s", [=](double t) { return t < at - 0.4 ? 0.05 : t < at ? 0.2 : 0.1; }, -6.02},
        // Loud material 1.5 s before the downbeat is outside the second before.
        {"a hit long before", [=](double t) { return t > at - 1.6 && t < at - 1.1 ? 0.5 : t < at ? 0.05 : 0.1; }, 6.02},
    };
    for (const auto& c : cases) {
        MusicFigures f = measureMusic(toneTrack(10, c.amp), twoSections());
        ASSERT_EQ(f.arrivals.size(), 1u);
        EXPECT_NEAR(f.arrivals[0].lu(), c.lu, 0.2) << c.what;
    }
}

TEST(Figures, SectionsAndTheSilenceAfterTheEnd) {
    // -20 dBFS in A, -10 in B, silent from just before the show's end.
    const double b4 = 4.0 * kSamplesPerBeat / kSampleRate, b8 = 2.0 * b4;
    MusicFigures f = measureMusic(toneTrack(10, [=](double t) { return t < b4 ? 0.1 : t < b8 - 0.1 ? 0.316 : 0.0; }),
                                  twoSections());
    ASSERT_EQ(f.sections.size(), 2u);
    EXPECT_NEAR(f.sections[0].lufs, -20.0, 0.3);
    EXPECT_NEAR(f.sections[1].lufs, -10.0, 0.3);
    EXPECT_NEAR(f.sections[1].peakDb, -10.0, 0.1);
    EXPECT_NEAR(f.sections[0].corrHigh, 1.0, 1e-6);
    EXPECT_LT(f.afterEndLufs, -100.0);
    EXPECT_LT(f.sections[0].airDb, -80.0);  // a 1 kHz tone has no air
}

TEST(BandMeasure, CorrelationPerBand) {
    // A mono 60 Hz bass under unrelated noise on each side above 1 kHz.
    const size_t n = 2 * kSampleRate;
    Noise nl(1), nr(2);
    StereoBuffer b(n);
    for (size_t i = 0; i < n; ++i) {
        double bass = 0.5 * std::sin(kTwoPi * 60.0 * static_cast<double>(i) / kSampleRate);
        b.l[i] = static_cast<float>(bass + 0.3 * nl.next());
        b.r[i] = static_cast<float>(bass + 0.3 * nr.next());
    }
    BandSplit s = splitBands(b, 150.0, kSampleRate);
    EXPECT_GT(correlation(s.low, 4410, n), 0.98);
    EXPECT_LT(std::fabs(correlation(s.high, 4410, n)), 0.05);
    EXPECT_LT(correlation(b, 4410, n), 0.9);  // the whole band is neither

    StereoBuffer inverted(n);
    for (size_t i = 0; i < n; ++i) inverted.l[i] = -(inverted.r[i] = b.l[i]);
    EXPECT_NEAR(correlation(inverted, 0, n), -1.0, 1e-6);
    EXPECT_DOUBLE_EQ(correlation(StereoBuffer(100), 0, 100), 1.0);  // silence counts as mono
}

TEST(BandMeasure, CrossoverSplitsAtItsFrequency) {
    // Band levels of a 0 dBFS-peak tone: -6 dB each at the crossover, the
    // other band far down an octave and more away.
    struct {
        double hz, lowDb, highDb;
    } cases[] = {{150.0, -9.0, -9.0}, {40.0, -3.0, -48.0}, {1200.0, -75.0, -3.0}};
    for (const auto& c : cases) {
        StereoBuffer b(kSampleRate);
        for (size_t i = 0; i < b.frames(); ++i)
            b.l[i] = b.r[i] = static_cast<float>(std::sin(kTwoPi * c.hz * static_cast<double>(i) / kSampleRate));
        BandSplit s = splitBands(b, 150.0, kSampleRate);
        const double lo = powerDb(s.low, 11025, b.frames()), hi = powerDb(s.high, 11025, b.frames());
        if (c.lowDb > -20.0) EXPECT_NEAR(lo, c.lowDb, 0.3) << c.hz << " Hz";
        else EXPECT_LT(lo, c.lowDb) << c.hz << " Hz";
        if (c.highDb > -20.0) EXPECT_NEAR(hi, c.highDb, 0.3) << c.hz << " Hz";
        else EXPECT_LT(hi, c.highDb) << c.hz << " Hz";
    }
}

TEST(BandMeasure, FloorSeesConstantNoiseButNotHitsBetweenGaps) {
    const size_t n = kSampleRate, window = 2205;
    Noise rng(5);
    StereoBuffer hiss(n), hits(n);
    for (size_t i = 0; i < n; ++i) {
        hiss.l[i] = hiss.r[i] = 0.01f * rng.next();
        double t = static_cast<double>(i % 6615) / kSampleRate;  // a hit every 150 ms, 10 ms decay
        hits.l[i] = hits.r[i] = static_cast<float>(0.3 * rng.next() * std::exp(-t / 0.01));
    }
    EXPECT_NEAR(powerFloorDb(hiss, 0, n, window, 0.1), powerDb(hiss, 0, n), 1.0);
    EXPECT_LT(powerFloorDb(hits, 0, n, window, 0.1), powerDb(hits, 0, n) - 30.0);
}

TEST(Figures, SpectralSharesSlopeAndSide) {
    // White noise, unrelated per side: flat power per Hz, a share of each
    // band in proportion to its width, half of it in the side signal. The
    // same noise through a one-pole low-pass at 50 Hz and mono: a spectrum
    // falling 6 dB per octave over the fitted range, and no side at all.
    const size_t n = static_cast<size_t>(10 * kSamplesPerBeat);
    Noise nl(11), nr(12);
    OnePole lp;
    lp.setLowpass(50.0, kSampleRate);
    StereoBuffer white(n), dull(n);
    for (size_t i = 0; i < n; ++i) {
        white.l[i] = 0.2f * nl.next();
        white.r[i] = 0.2f * nr.next();
        dull.l[i] = dull.r[i] = static_cast<float>(4.0 * lp.lowpass(white.l[i]));
    }
    const SectionFigures w = measureMusic(white, twoSections()).sections[0];
    EXPECT_NEAR(w.slopeDbPerOctave, 0.0, 0.5);
    EXPECT_NEAR(w.lowShare, 250.0 / 22050.0, 0.005);
    // Linkwitz-Riley bands sum in amplitude, not in power: around every edge
    // a little power is missing, which the wide top band does not share.
    EXPECT_NEAR(w.highShare, 20050.0 / 22050.0, 0.04);
    EXPECT_NEAR(w.sideShareHigh, 0.5, 0.02);
    const SectionFigures d = measureMusic(dull, twoSections()).sections[0];
    EXPECT_NEAR(d.slopeDbPerOctave, -6.0, 0.6);
    EXPECT_GT(d.lowShare, 0.7);
    EXPECT_NEAR(d.sideShareHigh, 0.0, 1e-6);
}

TEST(Figures, APhraseThatRepeatsTheOneBeforeIsCaught) {
    // Two four-bar phrases of a driving span: a kick on the beats and hats
    // on a pattern. Played again with fresh noise they repeat (about 1 dB
    // apart); with the hats moved, a bass line and a chord they do not.
    Score s;
    s.sections = {{"Drive", 0, 32}, {"Tail", 32, 34}};
    s.driving = {{"Drive", 0, 32}};
    s.showEndBeat = 34;
    s.lengthBeats = 34;
    auto render = [](bool vary) {
        StereoBuffer b(static_cast<size_t>(34 * kSamplesPerBeat));
        Noise rng(21);
        for (int step = 0; step < 128; ++step) {
            const bool second = step >= 64;
            const char* hats = second && vary ? "x..x..x.xx.x..x." : "..x...x...x...xx";
            const int64_t s0 = beatToSample(0.25 * step);
            for (int64_t i = 0; i < 6000; ++i) {
                double t = static_cast<double>(i) / kSampleRate, v = 0.0;
                if (step % 4 == 0) v += 0.6 * std::sin(kTwoPi * 55.0 * t) * std::exp(-t / 0.08);
                if (hats[step % 16] == 'x') v += 0.2 * rng.next() * std::exp(-t / 0.01);
                if (second && vary) v += 0.1 * std::sin(kTwoPi * (step % 8 < 4 ? 110.0 : 880.0) * t);
                b.add(s0 + i, v, v);
            }
        }
        return b;
    };
    auto repeats = [&](const StereoBuffer& b) {
        MusicFigures f = measureMusic(b, s);
        EXPECT_EQ(f.phrases.size(), 1u);
        for (const std::string& m : goalFailures(f))
            if (m.find("repeats") != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(repeats(render(false)));
    EXPECT_FALSE(repeats(render(true)));
}

TEST(Goals, EveryMissIsReported) {
    EXPECT_TRUE(goalFailures(passing()).empty());
    struct {
        std::function<void(MusicFigures&)> change;
        const char* message;
    } cases[] = {
        {[](MusicFigures& f) { f.arrivals[0].afterLufs = -12.5; }, "arrival at beat 21 is +1.5 LU, wants at least +2"},
        {[](MusicFigures& f) { f.integratedLufs = -14.2; }, "integrated loudness -14.2 LUFS is outside -14..-10"},
        {[](MusicFigures& f) { f.integratedLufs = -9.8; }, "integrated loudness -9.8 LUFS is outside -14..-10"},
        {[](MusicFigures& f) { f.truePeakDb = -0.9; }, "true peak -0.90 dBTP is above -1"},
        {[](MusicFigures& f) { f.rangeLu = 5.9; }, "loudness range 5.9 LU, wants at least 6"},
        {[](MusicFigures& f) { f.afterEndLufs = -40.0; },
         "-40.0 LUFS (momentary) after the show's end, wants at most -50"},
        {[](MusicFigures& f) { f.sections[2].corrLow = 0.8; },
         "Climax: correlation below 150 Hz 0.80, wants at least 0.90 (mono bass)"},
        {[](MusicFigures& f) { f.sections[1].lufs = -10.5; }, "Drop is +1.5 LU over Lift-off, wants at least +2"},
        {[](MusicFigures& f) { f.sections[3].lufs = -13.0; }, "Peak is +1.0 LU over Breakdown, wants at least +4"},
        {[](MusicFigures& f) { f.sections[1].corrHigh = 0.9; },
         "Drop: correlation above 150 Hz 0.90, wants at most 0.85"},
        {[](MusicFigures& f) { f.sections.erase(f.sections.begin()); }, "no section Lift-off"},
        {[](MusicFigures& f) { f.sections[3].slopeDbPerOctave = -6.6; },
         "Breakdown: spectrum falls 6.6 dB per octave, wants at most 6"},
        {[](MusicFigures& f) { f.phrases.push_back({"Drop", 69, 1.2}); },
         "Drop: the phrase at beat 85 repeats the one before (1.2 dB apart, wants 2.5)"},
    };
    for (const auto& c : cases) {
        MusicFigures f = passing();
        c.change(f);
        auto misses = goalFailures(f);
        bool found = false;
        for (const auto& m : misses) found = found || m == c.message;
        EXPECT_TRUE(found) << "wants: " << c.message << (misses.empty() ? "\n(nothing reported)" : "\ngot: " + misses[0]);
    }
}
