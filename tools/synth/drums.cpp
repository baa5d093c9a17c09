// Drum voices: a pitch-swept sine kick, a tone-plus-noise snare, noise and
// metallic hats, and a long crash/ride.
#include <algorithm>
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
    // Three layers: the beater (a noise click and a pitched tick, a few ms),
    // a knock in the low mids, and the swept, driven sine body.
    const int64_t s0 = beatToSample(e.beat);
    const int64_t n = static_cast<int64_t>(p.length * kSr);
    Noise rng(e.seed);
    Svf clickHp, knockBp;
    clickHp.set(2500.0, 0.7, kSr);
    knockBp.set(180.0, 1.4, kSr);
    const double norm = 1.0 / softClip(p.drive);
    double phase = 0.0, tickPhase = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSr;
        double f = p.endHz + (p.startHz - p.endHz) * std::exp(-t / p.pitchTau);
        phase += f / kSr;
        tickPhase += p.tickHz * (1.0 + std::exp(-t / 0.001)) / kSr;
        double body = std::sin(kTwoPi * phase);
        double amp = std::min(1.0, t / 0.0015) * (t < p.hold ? 1.0 : std::exp(-(t - p.hold) / p.ampTau));
        // Saturate the body before the decay so the drive adds harmonics
        // without flattening the decay into a drone.
        double v = softClip(p.drive * body) * norm * amp;
        double noise = rng.next();
        v += p.click * clickHp.highpass(noise) * std::exp(-t / 0.004);
        v += p.tick * std::sin(kTwoPi * tickPhase) * std::exp(-t / 0.0018);
        v += p.knock * 3.0 * knockBp.bandpass(noise + body) * std::exp(-t / 0.02);
        v *= e.velocity * endFade(i, n, 2205);  // a 50 ms fade: the tail ends, it is not cut
        out.add(s0 + i, v, v);
    }
}

void renderSnare(const Event& e, const SnarePatch& p, StereoBuffer& out) {
    // Body (two drum modes), a driven noise burst, and the wires' bright tail
    // after the drive, on independent noise per side. A clap replaces the
    // single burst by several hands a few ms apart, each a little later and
    // elsewhere in the field.
    const int64_t s0 = beatToSample(e.beat);
    const double len = std::max({p.noiseTau, p.toneTau, p.sizzleTau}) * 7.0 + 0.03;
    const int64_t n = static_cast<int64_t>(len * kSr);
    Noise rng(e.seed), rl(e.seed ^ 0x5A5A1234), rr(e.seed ^ 0xA5A54321);
    Svf hp, lp, post, sizL, sizR;
    hp.set(p.noiseHp, p.bursts > 0 ? 1.2 : 0.7, kSr);
    lp.set(p.noiseLp, 0.7, kSr);
    // After the drive too, so the saturation's overtones stay below the air band.
    post.set(p.noiseLp * 1.2, 0.7, kSr);
    sizL.set(5200.0, 0.7, kSr);
    sizR.set(5600.0, 0.7, kSr);
    static constexpr double kHandMs[4] = {0.0, 8.5, 19.0, 27.0};
    const int hands = std::clamp(p.bursts, 1, 4);
    double ph1 = 0.0, ph2 = 0.0;
    const double norm = 1.0 / softClip(p.drive);
    for (int64_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSr;
        double f = p.toneHz * (1.0 + 0.6 * std::exp(-t / 0.008));
        ph1 += f / kSr;
        ph2 += 1.62 * f / kSr;
        double tone = (std::sin(kTwoPi * ph1) + 0.5 * std::sin(kTwoPi * ph2)) * std::exp(-t / p.toneTau);
        double burst = 0.0;
        if (p.bursts > 0) {
            // Each hand: a 1 ms rise and a 6 ms fall; the last one rings on.
            for (int h = 0; h < hands; ++h) {
                double th = t - kHandMs[h] * 0.001;
                if (th < 0.0) continue;
                burst += h + 1 < hands ? std::min(1.0, th / 0.001) * std::exp(-th / 0.006)
                                       : std::min(1.0, th / 0.001) * std::exp(-th / p.noiseTau);
            }
        } else {
            burst = std::exp(-t / p.noiseTau);
        }
        double noise = lp.lowpass(hp.highpass(rng.next())) * burst;
        double attack = std::min(1.0, t / 0.0008);
        double v = post.lowpass(softClip(p.drive * attack * (p.toneMix * tone + p.noiseMix * 2.0 * noise)) * norm);
        double wires = p.sizzle * attack * std::exp(-t / p.sizzleTau) * (p.bursts > 0 ? std::min(1.0, burst) : 1.0);
        double fade = e.velocity * endFade(i, n, 441);
        out.add(s0 + i, (v + wires * sizL.highpass(rl.next())) * fade, (v + wires * sizR.highpass(rr.next())) * fade);
    }
}

void renderHat(const Event& e, const HatPatch& p, StereoBuffer& out) {
    const int64_t s0 = beatToSample(e.beat);
    const int64_t n = static_cast<int64_t>(p.decay * 7.0 * kSr);
    Noise rng(e.seed), room(e.seed ^ 0x7E57AB1E);
    Oscillator metal[6];
    for (int k = 0; k < 6; ++k) {
        metal[k].setFrequency(kMetalHz[k] * 3.2, kSr);
        metal[k].setPhase(rng.unit());
    }
    Svf hp, lp, band, hpWide, lpWide;
    hp.set(p.highpassHz, 0.8, kSr);
    lp.set(p.lowpassHz, 0.7, kSr);
    hpWide.set(p.highpassHz, 0.8, kSr);
    lpWide.set(p.lowpassHz, 0.7, kSr);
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
        double g = env * vel * endFade(i, n, 220) * 0.8;
        double v = lp.lowpass(hp.highpass(src)) * g;
        // A second, unrelated noise in opposite signs on the two sides: the
        // hat's spray spreads around its position instead of sitting on it.
        double w = 0.35 * (1.0 - p.metal) * lpWide.lowpass(hpWide.highpass(room.next())) * g;
        out.add(s0 + i, v * pan.l + w, v * pan.r - w);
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
