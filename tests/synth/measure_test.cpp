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
