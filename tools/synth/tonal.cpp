// Pitched voices: bass, pulsing sub, detuned-saw pads, plucked arpeggio and
// the lead. All oscillators are band-limited; filters are state-variable
// low-passes whose cutoff follows an envelope, an LFO or the clip's tone.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/synth/envelope.h"
#include "tools/synth/filters.h"
#include "tools/synth/instruments.h"
#include "tools/synth/noise.h"
#include "tools/synth/oscillator.h"
#include "tools/synth/timing.h"

namespace synth {
namespace {

constexpr double kSr = kSampleRate;
// Cutoffs move slowly enough that recomputing the filter every few samples
// is inaudible and saves most of the tan() calls.
constexpr int64_t kControlStep = 8;
constexpr int64_t kDriftStep = 128;
// Pads leave the low end to the bass and the sub: their voicings reach down
// to F2, whose body would only thicken the bass's octave.
constexpr double kPadHighpassHz = 190.0;
// How far below its pitch a lead note starts its scoop.
constexpr double kScoopCents = 60.0;
// Time constant of a glide from the previous note (a marked slide).
constexpr double kGlideSeconds = 0.045;

struct Span {
    int64_t start;  // first sample
    int64_t gate;   // samples until note-off
    int64_t total;  // samples including the release tail
};

// The gate is the difference of two rounded positions, not a rounded length, so a note ends on the
// very sample where one starting at that beat begins. At beat 0.25 with length 0.25 the start is
// 6550 and the end 13099, a gate of 6549; rounding the length alone would give 6550 and overlap by
// one sample.
Span spanOf(const Event& e, const AdsrShape& amp) {
    int64_t s0 = beatToSample(e.beat);
    int64_t gate = beatToSample(e.beat + e.length) - s0;
    // The cast drops a fraction of a sample; the extra one makes up for it so the release is not
    // cut short.
    int64_t tail = static_cast<int64_t>(Adsr::tailSeconds(amp) * kSr) + 1;
    return {s0, gate, gate + tail};
}

double gateSeconds(const Span& s) { return static_cast<double>(s.gate) / kSr; }

}  // namespace

// Plays only notes[0]. The two saws and the square go through filter and drive, while the sine
// joins after both, so neither the cutoff sweep nor the distortion touches the low end.
void renderBass(const Event& e, const BassPatch& p, StereoBuffer& out) {
    const Span sp = spanOf(e, p.amp);
    const double f = midiToHz(e.notes[0]);
    // Half the detune goes up and half down, so the pair stays centred on f: 10 cents gives +5 and
    // -5.
    const double r = centsToRatio(p.detuneCents * 0.5);
    Oscillator saw1, saw2, sq, sub;
    saw1.setFrequency(f * r, kSr);
    saw2.setFrequency(f / r, kSr);
    // Offsets one saw so that two nearly equal waves do not begin in step.
    saw2.setPhase(0.37);
    sq.setFrequency(f, kSr);
    sub.setFrequency(f, kSr);
    Adsr env(p.amp, gateSeconds(sp), kSr);
    Svf lpL, lpR;
    const Pan p1 = Pan::at(-p.width), p2 = Pan::at(p.width);
    // Undoes the level change of the drive: a filtered value of 1.0 becomes softClip(drive) *
    // norm, which is 1.0 for whatever drive the patch has.
    const double norm = 1.0 / softClip(p.drive);
    const double velTone = 0.7 + 0.3 * e.velocity;
    for (int64_t i = 0; i < sp.total; ++i) {
        double t = static_cast<double>(i) / kSr;
        if (i % kControlStep == 0) {
            // The cutoff starts envOctaves above its base and falls back to it. With envOctaves 2
            // the factor is 4 at t = 0 and about 1.67 at t = envTau. A softer note also starts
            // darker: velocity 0.5 scales the cutoff by 0.85.
            double c = p.cutoffHz * e.tone * velTone * std::exp2(p.envOctaves * std::exp(-t / p.envTau));
            lpL.set(c, p.q, kSr);
            lpR.set(c, p.q, kSr);
        }
        double a = saw1.saw(), b = saw2.saw(), s = p.square * sq.pulse(0.5);
        double rawL = p.saw * 0.5 * (a * p1.l + b * p2.l) + s, rawR = p.saw * 0.5 * (a * p1.r + b * p2.r) + s;
        double low = p.sub * sub.sine();
        double g = env.next() * e.velocity;
        out.add(sp.start + i, (softClip(p.drive * lpL.lowpass(rawL)) * norm + low) * g,
                (softClip(p.drive * lpR.lowpass(rawR)) * norm + low) * g);
    }
}

// A sine with some second harmonic, written equally to both sides so that the lowest part stays in
// the centre.
void renderSub(const Event& e, const SubPatch& p, StereoBuffer& out) {
    const Span sp = spanOf(e, p.amp);
    const double f = midiToHz(e.notes[0] + 12.0 * p.octave);
    Adsr env(p.amp, gateSeconds(sp), kSr);
    double phase = 0.0;
    for (int64_t i = 0; i < sp.total; ++i) {
        // The throb is locked to the show's beat grid, not to the note start.
        double beatPos = static_cast<double>(sp.start + i) / kSamplesPerBeat * p.pulsesPerBeat;
        double c = 0.5 + 0.5 * std::cos(kTwoPi * (beatPos - std::floor(beatPos)));
        // Squaring c narrows the peak of the throb. With pulseDepth 0.8 the gain is 1.0 on the
        // pulse, 0.4 a quarter of the way to the next one and 0.2 halfway.
        double pulse = 1.0 - p.pulseDepth * (1.0 - c * c);
        phase += f / kSr;
        // One subtraction is enough while f is below the sample rate. The harmonic passes the wrap
        // without a click because it completes two whole turns per phase cycle.
        if (phase >= 1.0) phase -= 1.0;
        double v = std::sin(kTwoPi * phase) + p.harmonic * std::sin(2.0 * kTwoPi * phase);
        v *= env.next() * pulse * e.velocity;
        out.add(sp.start + i, v, v);
    }
}

void renderPad(const Event& e, const PadPatch& p, StereoBuffer& out) {
    // Detuned saws per note, each drifting slowly on its own; the two sides'
    // filters sweep a quarter of a cycle apart and open with the envelope;
    // an octave-up sine layer and a breathing band of noise keep the top open.
    const Span sp = spanOf(e, p.amp);
    Noise rng(e.seed), airL(e.seed ^ 0x1F2E3D4C), airR(e.seed ^ 0x4C3D2E1F);
    struct Voice {
        Oscillator osc;
        Pan pan;
        double hz, driftHz, driftPhase;
    };
    std::vector<Voice> voices;
    std::vector<Oscillator> shimmer;
    for (int n = 0; n < e.noteCount; ++n) {
        double f = midiToHz(e.notes[static_cast<size_t>(n)]);
        for (int v = 0; v < p.voices; ++v) {
            double spread = p.voices > 1 ? 2.0 * v / (p.voices - 1) - 1.0 : 0.0;
            Voice vo;
            vo.hz = f * centsToRatio(p.detuneCents * spread);
            vo.osc.setFrequency(vo.hz, kSr);
            vo.osc.setPhase(rng.unit());
            vo.driftHz = 0.08 + 0.25 * rng.unit();
            vo.driftPhase = rng.unit();
            // Alternate the spread's direction per note so no side gets all
            // the sharp voices.
            vo.pan = Pan::at(p.width * spread * ((n & 1) ? -1.0 : 1.0));
            voices.push_back(vo);
        }
        Oscillator s;
        s.setFrequency(2.0 * f * centsToRatio((n & 1) ? 4.0 : -4.0), kSr);
        s.setPhase(rng.unit());
        shimmer.push_back(s);
    }
    const double gain = 0.9 / std::sqrt(static_cast<double>(voices.size()));
    const double shimmerGain = p.shimmer / std::sqrt(static_cast<double>(std::max<size_t>(shimmer.size(), 1)));
    Adsr env(p.amp, gateSeconds(sp), kSr);
    Svf lpL, lpR, airBandL, airBandR, hpL, hpR;
    hpL.set(kPadHighpassHz, 0.7071, kSr);
    hpR.set(kPadHighpassHz, 0.7071, kSr);
    airBandL.set(6500.0, 0.9, kSr);
    airBandR.set(7300.0, 0.9, kSr);
    double level = 0.0, breath = 1.0;
    for (int64_t i = 0; i < sp.total; ++i) {
        if (i % kControlStep == 0) {
            double tAbs = static_cast<double>(sp.start + i) / kSr;
            double t = static_cast<double>(i) / kSr;
            double follow = 1.0 - p.envCutoff * (1.0 - std::min(1.0, level));
            double base = p.cutoffHz * e.tone * std::exp2(-2.0 * (1.0 - follow));
            double lfo = kTwoPi * p.lfoHz * tAbs;
            lpL.set(base * std::exp2(p.lfoOctaves * std::sin(lfo)), p.q, kSr);
            lpR.set(base * std::exp2(p.lfoOctaves * std::sin(lfo + 1.5707963)), p.q, kSr);
            // The drift is far slower than the filter: a new pitch every 128
            // samples (phase-continuous, a fraction of a cent per step).
            if (p.driftCents > 0.0 && i % kDriftStep == 0)
                for (auto& v : voices)
                    v.osc.setFrequency(v.hz * centsToRatio(p.driftCents * std::sin(kTwoPi * (v.driftHz * t + v.driftPhase))), kSr);
            breath = 0.6 + 0.4 * std::sin(lfo * 2.7 + 0.5);
        }
        double l = 0.0, r = 0.0;
        for (auto& v : voices) {
            double s = v.osc.saw();
            l += s * v.pan.l;
            r += s * v.pan.r;
        }
        double sl = 0.0, sr = 0.0;
        for (size_t k = 0; k < shimmer.size(); ++k) ((k & 1) ? sr : sl) += shimmer[k].sine();
        level = env.next();
        double a = level * gain * e.velocity;
        double shim = level * shimmerGain * e.velocity, air = level * p.air * breath * e.velocity * e.tone;
        out.add(sp.start + i, hpL.highpass(lpL.lowpass(l)) * a + (sl + 0.3 * sr) * shim + airBandL.bandpass(airL.next()) * air,
                hpR.highpass(lpR.lowpass(r)) * a + (sr + 0.3 * sl) * shim + airBandR.bandpass(airR.next()) * air);
    }
}

void renderPluck(const Event& e, const PluckPatch& p, StereoBuffer& out) {
    // Two detuned oscillators through an enveloped filter, a sine, and an FM
    // bell whose index dies away faster than the note; each note lands at
    // its own place in the field.
    const Span sp = spanOf(e, p.amp);
    const double f = midiToHz(e.notes[0] + 12 * p.octave);
    const double r = centsToRatio(p.detuneCents * 0.5);
    Noise rng(e.seed);
    const Pan pan = Pan::at(p.spread * (2.0 * rng.unit() - 1.0));
    Oscillator a, b, s;
    a.setFrequency(f * r, kSr);
    b.setFrequency(f / r, kSr);
    b.setPhase(0.5);
    s.setFrequency(f, kSr);
    double carrier = 0.0, modulator = 0.0;
    Adsr env(p.amp, gateSeconds(sp), kSr);
    Svf lp;
    for (int64_t i = 0; i < sp.total; ++i) {
        double t = static_cast<double>(i) / kSr;
        if (i % kControlStep == 0)
            lp.set(p.cutoffHz * e.tone * std::exp2(p.envOctaves * std::exp(-t / p.envTau)), p.q, kSr);
        double raw = p.saw * a.saw() + p.pulse * b.pulse(p.pulseWidth);
        double sine = s.sine();
        if (p.fmIndex > 0.0) {
            modulator += f * p.fmRatio / kSr;
            carrier += f / kSr;
            modulator -= std::floor(modulator);
            carrier -= std::floor(carrier);
            sine = std::sin(kTwoPi * carrier + p.fmIndex * std::exp(-t / p.fmTau) * std::sin(kTwoPi * modulator));
        }
        double v = (lp.lowpass(raw) + p.sine * sine) * env.next() * e.velocity * 0.6;
        out.add(sp.start + i, v * pan.l, v * pan.r);
    }
}

void renderLead(const Event& e, const LeadPatch& p, StereoBuffer& out) {
    // Four saws (an inner detuned pair, an outer pair panned wide), a pulse an
    // octave down, and an FM layer whose index decays: the bite of the
    // attack, then a singing line with delayed vibrato.
    const Span sp = spanOf(e, p.amp);
    const double f0 = midiToHz(e.notes[0]);
    const double r = centsToRatio(p.detuneCents * 0.5), r2 = centsToRatio(p.detuneCents * 1.15);
    Oscillator sawL, sawR, outL, outR, sub;
    sawR.setPhase(0.31);
    outL.setPhase(0.67);
    outR.setPhase(0.13);
    const Pan pl = Pan::at(-p.width), pr = Pan::at(p.width);
    // Accents open the filter: a played line, not a sequenced one.
    const double velTone = 1.0 - p.velocityTone * (1.0 - std::clamp(e.velocity, 0.0, 1.0));
    Adsr env(p.amp, gateSeconds(sp), kSr);
    Svf lpL, lpR;
    double f = f0, carrier[2] = {0.0, 0.5}, modulator[2] = {0.0, 0.25};
    for (int64_t i = 0; i < sp.total; ++i) {
        double t = static_cast<double>(i) / kSr;
        if (i % kControlStep == 0) {
            double vibIn = std::clamp((t - p.vibratoDelay) / 0.3, 0.0, 1.0);
            double bend = e.slideFrom >= 0 ? 100.0 * (e.slideFrom - e.notes[0]) * std::exp(-t / kGlideSeconds)
                                           : -kScoopCents * std::exp(-t / p.scoopSeconds);
            double cents = p.vibratoCents * vibIn * std::sin(kTwoPi * p.vibratoHz * t) + bend;
            f = f0 * centsToRatio(cents);
            sawL.setFrequency(f * r, kSr);
            sawR.setFrequency(f / r, kSr);
            outL.setFrequency(f * r2, kSr);
            outR.setFrequency(f / r2, kSr);
            sub.setFrequency(f * 0.5, kSr);
            double c = p.cutoffHz * e.tone * velTone * std::exp2(p.envOctaves * std::exp(-t / p.envTau));
            lpL.set(c, p.q, kSr);
            lpR.set(c, p.q, kSr);
        }
        double a = sawL.saw() * p.saw, b = sawR.saw() * p.saw, s = sub.pulse(0.5) * p.pulseSub;
        double ol = outL.saw() * p.saw * p.outer, orr = outR.saw() * p.saw * p.outer;
        double l = a * pl.l + b * pr.l + s + 1.41 * ol, rr = a * pl.r + b * pr.r + s + 1.41 * orr;
        // The FM layer runs on each side a few cents apart, so it is wide too.
        const double index = p.fmIndex * (0.25 + 0.75 * std::exp(-t / p.fmTau));
        double fm[2];
        for (int side = 0; side < 2; ++side) {
            double detune = side ? 1.0017 : 0.9983;
            modulator[side] += f * detune * p.fmRatio / kSr;
            carrier[side] += f * detune / kSr;
            modulator[side] -= std::floor(modulator[side]);
            carrier[side] -= std::floor(carrier[side]);
            fm[side] = p.fm * std::sin(kTwoPi * carrier[side] + index * std::sin(kTwoPi * modulator[side]));
        }
        double g = env.next() * e.velocity * 0.5;
        out.add(sp.start + i, (lpL.lowpass(l) + fm[0]) * g, (lpR.lowpass(rr) + fm[1]) * g);
    }
}

}  // namespace synth
