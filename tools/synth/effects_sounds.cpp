// Transition sounds: noise risers that sweep into a section change and
// impacts (a falling sub boom with a burst of darkening noise) on it; plus
// the dispatch from an event's part to its instrument.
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
}

void renderRiser(const Event& e, const RiserPatch& p, StereoBuffer& out) {
    const int64_t s0 = beatToSample(e.beat);
    // Its event ends exactly on the boundary sample, where the impact takes
    // over; the sound itself stops cutBeats earlier, so the downbeat lands
    // after a breath instead of under the riser's loudest moment.
    const int64_t n = std::max<int64_t>(1, beatToSample(e.beat + e.length - p.cutBeats) - s0);
    Noise nl(e.seed), nr(e.seed ^ 0x5555AAAA);
    Svf bl, br, tl;
    Oscillator saw;
    for (int64_t i = 0; i < n; ++i) {
        // A downlifter runs the same sweep with time reversed: loud and high
        // at the hit, falling and fading over its length.
        double x = static_cast<double>(i) / static_cast<double>(n);
        if (p.fall) x = 1.0 - x;
        if (i % 8 == 0) {
            double c = p.startHz * std::pow(p.endHz / p.startHz, std::pow(x, 1.5));
            bl.set(c, p.q, kSr);
            br.set(c * 1.07, p.q, kSr);
            tl.set(c * 1.5, 0.7, kSr);
            saw.setFrequency(midiToHz(p.toneNote + 12.0 * p.toneOctaves * x * x), kSr);
        }
        double tone = p.tonal > 0.0 ? tl.lowpass(saw.saw()) * p.tonal : 0.0;
        double amp = x * x * e.velocity;
        int64_t left = n - i;
        if (!p.fall && left < 1764) amp *= static_cast<double>(left) / 1764.0;  // 40 ms duck
        if (p.fall) amp *= std::min(1.0, static_cast<double>(i) / 441.0) * std::min(1.0, static_cast<double>(left) / 441.0);
        out.add(s0 + i, (bl.bandpass(nl.next()) * p.noise + tone) * amp,
                (br.bandpass(nr.next()) * p.noise + tone) * amp);
    }
}

void renderImpact(const Event& e, const ImpactPatch& p, StereoBuffer& out) {
    const int64_t s0 = beatToSample(e.beat);
    const int64_t n = static_cast<int64_t>(std::max({p.boomDecay, p.noiseDecay, p.ringDecay}) * 7.0 * kSr);
    Noise nl(e.seed), nr(e.seed ^ 0x1234567);
    Svf ll, lr;
    double phase = 0.0;
    // The ring: three slightly inharmonic partials per side, beating slowly.
    static constexpr double kRingRatio[3] = {1.0, 2.76, 5.40};
    double ringPhase[6] = {0, 0.3, 0.6, 0.1, 0.4, 0.8};
    const double norm = 1.0 / softClip(p.drive);
    for (int64_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSr;
        double f = p.boomEndHz + (p.boomStartHz - p.boomEndHz) * std::exp(-t / p.boomTau);
        phase += f / kSr;
        double attack = std::min(1.0, t / 0.002);
        double boom = softClip(p.drive * std::sin(kTwoPi * phase) * std::exp(-t / p.boomDecay)) * norm;
        if (i % 8 == 0) {
            double c = 150.0 + 9000.0 * std::exp(-t / 0.12);
            ll.set(c, 0.8, kSr);
            lr.set(c * 0.93, 0.8, kSr);
        }
        double ne = p.noise * std::exp(-t / p.noiseDecay);
        double fade = n - i < 4410 ? static_cast<double>(n - i) / 4410.0 : 1.0;
        double g = attack * fade * e.velocity;
        double ringL = 0.0, ringR = 0.0;
        if (p.ring > 0.0) {
            for (int k = 0; k < 3; ++k) {
                ringPhase[k] += p.ringHz * kRingRatio[k] / kSr;
                ringPhase[k + 3] += p.ringHz * kRingRatio[k] * 1.004 / kSr;
                ringL += std::sin(kTwoPi * ringPhase[k]) / (k + 1);
                ringR += std::sin(kTwoPi * ringPhase[k + 3]) / (k + 1);
            }
            double re = p.ring * std::exp(-t / p.ringDecay);
            ringL *= re;
            ringR *= re;
        }
        out.add(s0 + i, (boom + ll.lowpass(nl.next()) * ne + ringL) * g, (boom + lr.lowpass(nr.next()) * ne + ringR) * g);
    }
}

void renderEvent(const Event& e, StereoBuffer& out) {
    const size_t k = static_cast<size_t>(e.patch);
    switch (e.part) {
        case Part::Kick: renderKick(e, kickPatches()[k], out); break;
        case Part::Snare: renderSnare(e, snarePatches()[k], out); break;
        case Part::Hat: renderHat(e, hatPatches()[k], out); break;
        case Part::Crash: renderCrash(e, crashPatches()[k], out); break;
        case Part::Bass: renderBass(e, bassPatches()[k], out); break;
        case Part::Sub: renderSub(e, subPatches()[k], out); break;
        case Part::Pad: renderPad(e, padPatches()[k], out); break;
        case Part::Pluck: renderPluck(e, pluckPatches()[k], out); break;
        case Part::Lead: renderLead(e, leadPatches()[k], out); break;
        case Part::Riser: renderRiser(e, riserPatches()[k], out); break;
        case Part::Impact: renderImpact(e, impactPatches()[k], out); break;
        case Part::Count: break;
    }
}

}  // namespace synth
