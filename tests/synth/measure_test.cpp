// The check's meters: BS.1770 loudness against its reference tone, its
// gate, and the true-peak meter on a tone whose samples miss its crests.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/synth/loudness.h"
#include "tools/synth/oscillator.h"
#include "tools/synth/timing.h"

using namespace synth;

namespace {
std::vector<float> tone(double hz, double amp, double phase, size_t frames) {
    std::vector<float> v(frames);
    for (size_t i = 0; i < frames; ++i) v[i] = static_cast<float>(amp * std::sin(kTwoPi * hz * i / kSampleRate + phase));
    return v;
}
}  // namespace

TEST(Loudness, ReferenceToneAndGate) {
    // A 1 kHz tone at -20 dBFS in both channels reads -20 LUFS.
    const size_t n = 4 * kSampleRate;
    auto s = tone(1000.0, 0.1, 0.0, n);
    auto p = kWeightedPower(s, s, kSampleRate);
    EXPECT_NEAR(integratedLoudness(p, 0, n, kSampleRate), -20.0, 0.15);
    // Silence around it is gated out instead of dragging the figure down.
    std::vector<float> gap(n, 0.0f);
    gap.insert(gap.end(), s.begin(), s.end());
    auto pg = kWeightedPower(gap, gap, kSampleRate);
    EXPECT_NEAR(integratedLoudness(pg, 0, gap.size(), kSampleRate), -20.0, 0.2);
    EXPECT_LT(integratedLoudness(pg, 0, n, kSampleRate), -150.0);  // the silent half alone
}

TEST(TruePeak, FindsCrestsBetweenSamples) {
    // A quarter-rate tone sampled 45 degrees off its crests: every sample is
    // at 0.707 of the real peak.
    auto s = tone(kSampleRate / 4.0, 0.9, kTwoPi / 8.0, 44100);
    double samplePeak = 0.0;
    for (float v : s) samplePeak = std::max(samplePeak, static_cast<double>(std::fabs(v)));
    EXPECT_NEAR(samplePeak, 0.9 * std::sqrt(0.5), 1e-3);
    EXPECT_NEAR(truePeak(s, s), 0.9, 0.02);
}

TEST(Loudness, RangeOfLevelSteps) {
    // EBU Tech 3342's first cases: 20 s of a 1 kHz tone at one level, then
    // 20 s at another; the range is the step between them. A third, much
    // quieter stretch falls under the relative gate and changes nothing.
    struct {
        std::vector<double> levelsDb;
        double range;
    } cases[] = {{{-20.0, -30.0}, 10.0}, {{-20.0, -15.0}, 5.0}, {{-20.0, -30.0, -65.0}, 10.0}};
    for (const auto& c : cases) {
        std::vector<float> a;
        for (double db : c.levelsDb) {
            auto t = tone(1000.0, std::pow(10.0, db / 20.0), 0.0, 20 * kSampleRate);
            a.insert(a.end(), t.begin(), t.end());
        }
        auto p = kWeightedPower(a, a, kSampleRate);
        EXPECT_NEAR(loudnessRange(p, 0, a.size(), kSampleRate), c.range, 0.5) << c.levelsDb.size() << " steps from "
                                                                              << c.levelsDb[1];
    }
}

TEST(Loudness, MomentaryPeakCatchesAShortBurst) {
    // One second at -30 dBFS with a 400 ms burst at -10 in it: the best
    // momentary window is the burst; windows must fit inside the range.
    const size_t n = kSampleRate, burst = static_cast<size_t>(0.4 * kSampleRate);
    auto quiet = tone(1000.0, std::pow(10.0, -30.0 / 20.0), 0.0, n);
    auto loud = tone(1000.0, std::pow(10.0, -10.0 / 20.0), 0.0, n);
    std::copy(loud.begin() + 20000, loud.begin() + 20000 + static_cast<long>(burst), quiet.begin() + 20000);
    auto p = kWeightedPower(quiet, quiet, kSampleRate);
    EXPECT_NEAR(maxMomentaryLoudness(p, 0, n, kSampleRate), -10.0, 0.3);
    EXPECT_NEAR(maxMomentaryLoudness(p, 0, 19000, kSampleRate), -30.0, 0.3);
    EXPECT_EQ(maxMomentaryLoudness(p, 0, burst - 1, kSampleRate), -200.0);  // shorter than a window
}
