// Master dynamics and the kick's sidechain: the limiter must hold its
// ceiling on any material, leave quiet material alone and let go again.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/synth/limiter.h"
#include "tools/synth/mix.h"
#include "tools/synth/noise.h"
#include "tools/synth/oscillator.h"
#include "tools/synth/timing.h"

using namespace synth;

namespace {

double peak(const StereoBuffer& b, size_t from = 0, size_t to = SIZE_MAX) {
    double p = 0.0;
    for (size_t i = from; i < b.frames() && i < to; ++i)
        p = std::max({p, static_cast<double>(std::fabs(b.l[i])), static_cast<double>(std::fabs(b.r[i]))});
    return p;
}

}  // namespace

TEST(Limiter, NeverExceedsTheCeiling) {
    // Loud noise, sudden full-scale spikes, a square wave and a hard-left
    // burst: the shapes that slip past simpler limiters.
    Noise rng(3);
    StereoBuffer b(3 * kSampleRate);
    for (size_t i = 0; i < b.frames(); ++i) {
        double v = 4.0 * rng.next();
        if (i % 9973 == 0) v = 20.0;                                        // single-sample spike
        if (i > 50000 && i < 60000) v = (i / 50) % 2 ? 3.0 : -3.0;          // square
        b.l[i] = static_cast<float>(v);
        b.r[i] = static_cast<float>(i > 80000 && i < 82000 ? 30.0 : 0.5 * v);  // one side only
    }
    const double ceiling = dbToGain(-1.5);
    limit(b, {ceiling, 3.0, 80.0});
    EXPECT_LE(peak(b), ceiling * (1.0 + 1e-6));
}

TEST(Limiter, LeavesQuietMaterialUntouchedAndRecovers) {
    StereoBuffer b(kSampleRate);
    for (size_t i = 0; i < b.frames(); ++i) b.l[i] = b.r[i] = static_cast<float>(0.3 * std::sin(0.05 * i));
    StereoBuffer ref = b;
    b.l[10000] = 5.0f;  // one spike
    limit(b, {0.8, 3.0, 50.0});
    for (size_t i = 0; i < 9000; ++i) ASSERT_EQ(b.l[i], ref.l[i]) << i;  // before the look-ahead
    // Half a second after the spike the gain is back to unity.
    for (size_t i = 40000; i < b.frames(); ++i) ASSERT_NEAR(b.l[i], ref.l[i], 1e-4) << i;
    EXPECT_LE(peak(b, 9000, 12000), 0.8 * (1.0 + 1e-6));
}

TEST(Compressor, ReducesOnlyAboveTheThreshold) {
    auto levelAfter = [](double amp) {
        StereoBuffer b(kSampleRate);
        for (size_t i = 0; i < b.frames(); ++i) b.l[i] = b.r[i] = static_cast<float>(amp);
        compress(b, {-10.0, 2.0, 0.0, 10.0, 100.0, 0.0});
        return gainToDb(b.l.back());
    };
    EXPECT_NEAR(levelAfter(dbToGain(-20.0)), -20.0, 0.05);
    EXPECT_NEAR(levelAfter(dbToGain(-2.0)), -6.0, 0.1);  // 8 dB over at 2:1 -> 4 dB over
}

TEST(Sidechain, DipsUnderEachKickAndRecovers) {
    Event kick;
    kick.part = Part::Kick;
    kick.beat = 2.0;
    kick.velocity = 1.0;
    Event other = kick;
    other.part = Part::Snare;
    other.beat = 1.0;
    const size_t frames = static_cast<size_t>(4 * kSamplesPerBeat);
    std::vector<float> d = sidechainCurve({kick, other}, frames);
    const size_t s0 = static_cast<size_t>(beatToSample(2.0));
    EXPECT_EQ(d[s0 - 1], 0.0f);                           // nothing before the kick, nothing from the snare
    EXPECT_EQ(d[static_cast<size_t>(beatToSample(1.0)) + 100], 0.0f);
    EXPECT_NEAR(d[s0 + 132], 1.0, 0.01);                  // full dip 3 ms in
    EXPECT_LT(d[s0 + static_cast<size_t>(0.55 * kSampleRate)], 0.02f);  // back before the next beat
    for (size_t i = s0 + 1; i < s0 + 132; ++i) ASSERT_GE(d[i], d[i - 1]);  // a ramp, not a step
}

TEST(Master, MonoLowsAndSilenceAfterTheEnd) {
    // Quiet material (the glue and the clipper leave it alone): a side-only
    // tone, once low and once high, on a mono bed.
    auto run = [](double sideHz, size_t quietFrom) {
        StereoBuffer b(4 * kSampleRate);
        for (size_t i = 0; i < b.frames(); ++i) {
            double t = static_cast<double>(i) / kSampleRate;
            double mid = 0.05 * std::sin(kTwoPi * 440.0 * t), side = 0.05 * std::sin(kTwoPi * sideHz * t);
            b.l[i] = static_cast<float>(mid + side);
            b.r[i] = static_cast<float>(mid - side);
        }
        masterMix(b, kCeilingDb, quietFrom);
        return b;
    };
    auto levelDb = [](const StereoBuffer& b, double sign) {  // +1 the mid signal, -1 the side
        double p = 0.0;
        for (size_t i = kSampleRate; i < 2 * kSampleRate; ++i) p += std::pow(0.5 * (b.l[i] + sign * b.r[i]), 2.0);
        return 10.0 * std::log10(p);
    };
    const StereoBuffer low = run(50.0, SIZE_MAX), high = run(2000.0, SIZE_MAX);
    EXPECT_LT(levelDb(low, -1.0), levelDb(low, 1.0) - 30.0);      // a wide bass is folded to mono
    EXPECT_NEAR(levelDb(high, -1.0), levelDb(high, 1.0), 0.5);     // highs keep their width

    // Silent from the show's end, and untouched before the fade leading to it.
    const size_t end = 3 * kSampleRate;
    const StereoBuffer& open = high;
    StereoBuffer closed = run(2000.0, end);
    const size_t fadeFrom = end - static_cast<size_t>(2.0 * kSamplesPerBeat);
    for (size_t i = 0; i < fadeFrom; ++i) ASSERT_EQ(closed.l[i], open.l[i]) << i;
    for (size_t i = end; i < closed.frames(); ++i) ASSERT_EQ(closed.l[i], 0.0f) << i;
    EXPECT_LT(std::fabs(closed.l[end - 100]), 0.01 * 0.1);  // the fade reaches silence smoothly
}

TEST(EchoReturn, StepsAsideForItsSourceAndTheKickThenComesBack) {
    // A 1 kHz echo all along; its source plays for the first second; a kick
    // dip at 1.5 s. Against the same echo shaped with no source and no kick,
    // the return is low under the source, back to full a second after it and
    // dipped under the kick; a 50 Hz echo is thinned away.
    const size_t n = 3 * kSampleRate;
    StereoBuffer send(n), echoes(n), low(n);
    std::vector<float> duck(n, 0.0f), none(n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        if (t < 1.0) send.l[i] = send.r[i] = static_cast<float>(0.5 * std::sin(kTwoPi * 300.0 * t));
        echoes.l[i] = echoes.r[i] = static_cast<float>(0.2 * std::sin(kTwoPi * 1000.0 * t));
        low.l[i] = low.r[i] = static_cast<float>(0.2 * std::sin(kTwoPi * 50.0 * t));
        if (t >= 1.5 && t < 1.6) duck[i] = 1.0f;
    }
    StereoBuffer free = echoes;
    shapeEchoReturn(send, duck, echoes);
    shapeEchoReturn(StereoBuffer(n), none, free);
    shapeEchoReturn(StereoBuffer(n), none, low);
    auto ratio = [&](double from, double to) {
        const size_t a = static_cast<size_t>(from * kSampleRate), b = static_cast<size_t>(to * kSampleRate);
        return peak(echoes, a, b) / peak(free, a, b);
    };
    EXPECT_NEAR(peak(free, kSampleRate, n), 0.2, 0.03);  // the return passes 1 kHz
    EXPECT_LT(ratio(0.5, 0.95), 0.35);                   // under its source
    EXPECT_GT(ratio(2.2, 2.9), 0.97);                    // back in the gap
    EXPECT_LT(ratio(1.52, 1.58), 0.55);                  // under the kick
    EXPECT_GT(ratio(1.8, 1.95), 0.95);
    EXPECT_LT(peak(low, kSampleRate, n), 0.2 * 0.1);     // 50 Hz is the bass's, not the echo's
}
