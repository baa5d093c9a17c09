// Drum voices: a pitch-swept sine kick, a tone-plus-noise snare, noise and
// metallic hats, and a long crash/ride.
#include <cmath>

#include "tools/synth/filters.h"
#include "tools/synth/instruments.h"
#include "tools/synth/noise.h"
#include "tools/synth/oscillator.h"
#include "tools/synth/timing.h"

namespace synth {
namespace {

constexpr double kSr = kSampleRate;

// The six square partials of the classic analogue hat, an inharmonic cluster
// that reads as "metal" once high-passed.
constexpr double kMetalHz[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};

// Short fade so a voice that is cut at its end does not click.
double endFade(int64_t i, int64_t n, int64_t fade) {
    int64_t left = n - i;
    return left < fade ? static_cast<double>(left) / static_cast<double>(fade) : 1.0;
}

}  // namespace

void renderKick(const Event& e, const KickPatch& p, StereoBuffer& out) {
    const int64_t s0 = beatToSample(e.beat);
    const int64_t n = static_cast<int64_t>(p.length * kSr);
    Noise rng(e.seed);
    Svf clickHp;
    clickHp.set(2500.0, 0.7, kSr);
    const double norm = 1.0 / softClip(p.drive);
    double phase = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSr;
        double f = p.endHz + (p.startHz - p.endHz) * std::exp(-t / p.pitchTau);
        phase += f / kSr;
        double body = std::sin(kTwoPi * phase);
        double amp = std::min(1.0, t / 0.0015) * (t < p.hold ? 1.0 : std::exp(-(t - p.hold) / p.ampTau));
        // Saturate the body before the decay so the drive adds harmonics
        // without flattening the decay into a drone.
        double v = softClip(p.drive * body) * norm * amp;
        v += p.click * clickHp.highpass(rng.next()) * std::exp(-t / 0.004);
        v *= e.velocity * endFade(i, n, 2205);  // a 50 ms fade: the tail ends, it is not cut
        out.add(s0 + i, v, v);
    }
}

void renderSnare(const Event& e, const SnarePatch& p, StereoBuffer& out) {
    const int64_t s0 = beatToSample(e.beat);
    const double len = std::max(p.noiseTau, p.toneTau) * 7.0;
    const int64_t n = static_cast<int64_t>(len * kSr);
    Noise rng(e.seed);
    Svf hp, lp, post;
    hp.set(p.noiseHp, 0.7, kSr);
    lp.set(p.noiseLp, 0.7, kSr);
    // After the drive too, so the saturation's overtones stay below the air band.
    post.set(p.noiseLp * 1.2, 0.7, kSr);
    double ph1 = 0.0, ph2 = 0.0;
    const double norm = 1.0 / softClip(p.drive);
    for (int64_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSr;
        double f = p.toneHz * (1.0 + 0.6 * std::exp(-t / 0.008));
        ph1 += f / kSr;
        ph2 += 1.62 * f / kSr;
        double tone = (std::sin(kTwoPi * ph1) + 0.5 * std::sin(kTwoPi * ph2)) * std::exp(-t / p.toneTau);
        double noise = lp.lowpass(hp.highpass(rng.next())) * std::exp(-t / p.noiseTau);
        double attack = std::min(1.0, t / 0.0008);
        double v = post.lowpass(softClip(p.drive * attack * (p.toneMix * tone + p.noiseMix * 2.0 * noise)) * norm);
        v *= e.velocity * endFade(i, n, 441);
        out.add(s0 + i, v, v);
    }
}

void renderHat(const Event& e, const HatPatch& p, StereoBuffer& out) {
    const int64_t s0 = beatToSample(e.beat);
    const int64_t n = static_cast<int64_t>(p.decay * 7.0 * kSr);
    Noise rng(e.seed);
    Oscillator metal[6];
    for (int k = 0; k < 6; ++k) {
        metal[k].setFrequency(kMetalHz[k] * 3.2, kSr);
        metal[k].setPhase(rng.unit());
    }
    Svf hp, lp, band;
    hp.set(p.highpassHz, 0.8, kSr);
    lp.set(p.lowpassHz, 0.7, kSr);
    band.set(10000.0, 1.2, kSr);
    Pan pan = Pan::at(p.pan);
    // A drummer never hits twice alike: a small seeded spread of level.
    const double vel = e.velocity * (0.9 + 0.2 * rng.unit());
    for (int64_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSr;
        double m = 0.0;
        if (p.metal > 0.0)
            for (auto& o : metal) m += o.pulse(0.5);
        double src = (1.0 - p.metal) * rng.next() + p.metal * band.bandpass(m / 6.0) * 2.0;
        double env = std::min(1.0, t / 0.0005) * std::exp(-t / p.decay);
        double v = lp.lowpass(hp.highpass(src)) * env * vel * endFade(i, n, 220) * 0.8;
        out.add(s0 + i, v * pan.l, v * pan.r);
    }
}

void renderCrash(const Event& e, const CrashPatch& p, StereoBuffer& out) {
    const int64_t s0 = beatToSample(e.beat);
    const int64_t n = static_cast<int64_t>(p.decay * 6.0 * kSr);
    Noise rl(e.seed), rr(e.seed ^ 0xABCDEF);
    Oscillator metal[6];
    for (int k = 0; k < 6; ++k) {
        metal[k].setFrequency(kMetalHz[k] * 4.7, kSr);
        metal[k].setPhase(rl.unit());
    }
    Svf hpl, hpr, ml;
    hpl.set(p.highpassHz, 0.7, kSr);
    hpr.set(p.highpassHz, 0.7, kSr);
    ml.set(7000.0, 0.9, kSr);
    for (int64_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSr;
        double m = 0.0;
        for (auto& o : metal) m += o.pulse(0.5);
        m = ml.bandpass(m / 6.0);
        // A fast initial splash on top of the long wash.
        double env = std::min(1.0, t / 0.001) * (0.6 * std::exp(-t / p.decay) + 0.4 * std::exp(-t / 0.12));
        double g = env * e.velocity * endFade(i, n, 2000) * 0.7;
        out.add(s0 + i, hpl.highpass(rl.next() + m) * g, hpr.highpass(rr.next() + m) * g);
    }
}

}  // namespace synth
