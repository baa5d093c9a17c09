// Oscillators, envelopes, filters and the reverb: the building blocks that
// must stay bounded and band-limited whatever the score asks of them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/synth/envelope.h"
#include "tools/synth/filters.h"
#include "tools/synth/noise.h"
#include "tools/synth/oscillator.h"
#include "tools/synth/ping_pong_delay.h"
#include "tools/synth/reverb.h"
#include "tools/synth/timing.h"

using namespace synth;

namespace {

// Power of the component at an exact integer frequency (one-second signal).
double tonePower(const std::vector<double>& x, double hz) {
    double w = kTwoPi * hz / kSampleRate, re = 0.0, im = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        re += x[i] * std::cos(w * static_cast<double>(i));
        im -= x[i] * std::sin(w * static_cast<double>(i));
    }
    double n = static_cast<double>(x.size());
    return 2.0 * (re * re + im * im) / (n * n);
}

// Share of a periodic signal's power that is not at its harmonics below
// Nyquist: the aliases, in dB.
double aliasDb(const std::vector<double>& x, int hz) {
    double total = 0.0;
    for (double v : x) total += v * v;
    total /= static_cast<double>(x.size());
    double harmonics = 0.0;
    for (int k = 1; k * hz < kSampleRate / 2; ++k) harmonics += tonePower(x, k * hz);
    return 10.0 * std::log10(std::max(total - harmonics, 1e-20) / total);
}

}  // namespace

TEST(Oscillator, SawAndPulseCarryNoAliases) {
    // 3001 Hz: a naive waveform's high harmonics fold back onto
    // non-harmonic frequencies.
    const int hz = 3001;
    std::vector<double> saw, pulse, naive;
    Oscillator a, b;
    a.setFrequency(hz, kSampleRate);
    b.setFrequency(hz, kSampleRate);
    double ph = 0.0;
    for (int i = 0; i < kSampleRate; ++i) {
        saw.push_back(a.saw());
        pulse.push_back(b.pulse(0.3));
        naive.push_back(2.0 * ph - 1.0);
        ph += static_cast<double>(hz) / kSampleRate;
        ph -= std::floor(ph);
    }
    EXPECT_GT(aliasDb(naive, hz), -25.0);  // what an unfiltered saw would give: audible
    EXPECT_LT(aliasDb(saw, hz), -90.0);
    EXPECT_LT(aliasDb(pulse, hz), -90.0);
}

TEST(Oscillator, PulseHasNoDcAtAnyWidth) {
    for (double width : {0.1, 0.3, 0.5, 0.8}) {
        Oscillator o;
        o.setFrequency(441.0, kSampleRate);  // 100 whole cycles per second
        double sum = 0.0;
        for (int i = 0; i < kSampleRate; ++i) sum += o.pulse(width);
        EXPECT_NEAR(sum / kSampleRate, 0.0, 1e-3) << "width " << width;
    }
}

TEST(Adsr, StaysInRangeAndReachesEachStage) {
    struct Case {
        AdsrShape shape;
        double gate;
    } cases[] = {
        {{0.010, 0.10, 0.5, 0.10}, 0.50},
        {{0.000, 0.05, 0.0, 0.05}, 0.20},  // no attack, plucked
        {{1.200, 2.00, 0.85, 0.9}, 0.30},  // released mid-attack
        {{0.004, 0.18, 0.25, 0.2}, 0.01},  // gate shorter than the attack
    };
    for (const Case& c : cases) {
        Adsr env(c.shape, c.gate, kSampleRate);
        const int gate = static_cast<int>(c.gate * kSampleRate);
        const int total = gate + static_cast<int>(Adsr::tailSeconds(c.shape) * kSampleRate) + 2;
        double prev = 0.0, maxStep = 0.0, peak = 0.0, last = 0.0, atGate = 0.0, released = 0.0;
        for (int i = 0; i < total; ++i) {
            double v = env.next();
            ASSERT_GE(v, 0.0);
            ASSERT_LE(v, 1.0);
            if (i > 0 && c.shape.attack > 0.0) maxStep = std::max(maxStep, std::fabs(v - prev));
            if (i == gate - 1) atGate = v;
            if (i == gate) released = v;
            peak = std::max(peak, v);
            prev = last = v;
        }
        if (c.shape.attack > 0.0) {
            EXPECT_LT(maxStep, 0.02) << "attack " << c.shape.attack;  // no clicks
        }
        if (c.gate > c.shape.attack + 5 * c.shape.decay) {
            EXPECT_NEAR(atGate, c.shape.sustain, 0.01);
        }
        if (c.gate > c.shape.attack) {
            EXPECT_NEAR(peak, 1.0, 1e-3);
        }
        EXPECT_LT(last, 1e-4 * released);  // the tail really ends (-80 dB)
    }
}

TEST(Svf, StaysBoundedUnderWildModulation) {
    Noise rng(7);
    for (double q : {0.5, 2.0, 8.0, 25.0}) {
        Svf f;
        double peak = 0.0;
        for (int i = 0; i < kSampleRate; ++i) {
            // A new cutoff every sample, anywhere from 10 Hz to beyond Nyquist.
            f.set(10.0 * std::pow(2500.0, rng.unit()), q, kSampleRate);
            Svf::Out o = f.process(rng.next());
            ASSERT_TRUE(std::isfinite(o.low) && std::isfinite(o.band) && std::isfinite(o.high));
            peak = std::max({peak, std::fabs(o.low), std::fabs(o.band)});
        }
        EXPECT_LT(peak, 4.0 * q + 4.0) << "q " << q;
    }
}

TEST(Svf, LowpassPassesTheBandAndCutsAboveIt) {
    auto gainAt = [](double hz) {
        Svf f;
        f.set(1000.0, 0.707, kSampleRate);
        std::vector<double> y;
        for (int i = 0; i < kSampleRate; ++i) y.push_back(f.lowpass(std::sin(kTwoPi * hz * i / kSampleRate)));
        y.erase(y.begin(), y.begin() + 4410);  // settle
        double p = 0.0;
        for (double v : y) p += v * v;
        return 10.0 * std::log10(2.0 * p / static_cast<double>(y.size()));
    };
    EXPECT_NEAR(gainAt(100.0), 0.0, 0.5);
    EXPECT_NEAR(gainAt(1000.0), -3.0, 0.5);
    EXPECT_LT(gainAt(10000.0), -38.0);  // 12 dB per octave
}

TEST(Reverb, DecaysAtTheRequestedRateAndEndsInSilence) {
    const double rt60 = 1.0;
    StereoBuffer in(4 * kSampleRate), out(4 * kSampleRate);
    in.l[0] = in.r[0] = 1.0f;
    reverb(in, {rt60, 1.0, 20000.0, 0.0, 20.0}, out);
    auto energyDb = [&](double from, double to) {
        double e = 0.0;
        for (size_t i = static_cast<size_t>(from * kSampleRate); i < static_cast<size_t>(to * kSampleRate); ++i)
            e += out.l[i] * out.l[i] + out.r[i] * out.r[i];
        return 10.0 * std::log10(e + 1e-30);
    };
    // Energy falls 60 dB per RT60: 30 dB between windows half a second apart.
    double drop = energyDb(0.2, 0.4) - energyDb(0.7, 0.9);
    EXPECT_NEAR(drop, 30.0, 6.0);
    EXPECT_LT(energyDb(3.5, 4.0), energyDb(0.2, 0.4) - 150.0);
    // Both sides carry the tail, differently (a stereo image, not mono).
    double corr = 0.0, ll = 0.0, rr = 0.0;
    for (size_t i = 4410; i < 22050; ++i) {
        corr += out.l[i] * out.r[i];
        ll += out.l[i] * out.l[i];
        rr += out.r[i] * out.r[i];
    }
    EXPECT_GT(ll, 0.0);
    EXPECT_NEAR(ll / rr, 1.0, 0.5);
    EXPECT_LT(std::fabs(corr) / std::sqrt(ll * rr), 0.5);
}

TEST(Reverb, StaysFiniteAndBoundedWithALongDecayOnLoudInput) {
    // A 30 s decay in the largest room, fed two seconds of full-scale noise:
    // the loop gains stay below one, so the tail is loud but never runs away.
    StereoBuffer in(4 * kSampleRate), out(4 * kSampleRate);
    Noise rng(9);
    for (size_t i = 0; i < 2u * kSampleRate; ++i) {
        in.l[i] = rng.next();
        in.r[i] = rng.next();
    }
    reverb(in, {30.0, 2.0, 9000.0, 40.0, 200.0}, out);
    double peak = 0.0;
    for (size_t i = 0; i < out.frames(); ++i) {
        ASSERT_TRUE(std::isfinite(out.l[i]) && std::isfinite(out.r[i])) << i;
        peak = std::max({peak, double(std::fabs(out.l[i])), double(std::fabs(out.r[i]))});
    }
    EXPECT_GT(peak, 0.1);
    EXPECT_LT(peak, 20.0);
}

TEST(PingPongDelay, RepeatsOnTheBeatGridAlternatingSides) {
    // An impulse: the first echo a dotted eighth later on the left, the next
    // one as much later on the right, then left again and softer.
    const PingPongSettings s = {0.75, 0.5, 20000.0, 5.0};
    const size_t d = static_cast<size_t>(std::llround(0.75 * kSamplesPerBeat));
    StereoBuffer in(4 * d + 10), out(4 * d + 10);
    in.l[0] = in.r[0] = 1.0f;
    pingPongDelay(in, s, out);
    auto firstNonZero = [](const std::vector<float>& v, size_t from) {
        for (size_t i = from; i < v.size(); ++i)
            if (std::fabs(v[i]) > 1e-6f) return i;
        return v.size();
    };
    EXPECT_EQ(firstNonZero(out.l, 0), d);
    EXPECT_EQ(firstNonZero(out.r, 0), 2 * d);
    EXPECT_EQ(firstNonZero(out.l, d + 50), 3 * d);
    EXPECT_NEAR(out.l[d], 1.0, 1e-6);
    EXPECT_LT(std::fabs(out.l[3 * d]), 0.6);
    EXPECT_GT(std::fabs(out.l[3 * d]), 0.3);
}
