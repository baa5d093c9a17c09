// The instruments' sound settings, one table per part, looked up by name
// from the arrangement. Values are in musical units: Hz, seconds, octaves,
// cents, and 0..1 levels.
#pragma once

#include <vector>

#include "tools/synth/envelope.h"
#include "tools/synth/score.h"

namespace synth {

struct KickPatch {
    const char* name;
    double startHz, endHz, pitchTau;  // pitch sweep
    double hold;                      // seconds at full level before the decay (the punch)
    double ampTau, length;            // body decay, and where the tail is faded out
    double click, drive;
    double tickHz, tick;  // pitched transient on top of the noise click (the beater)
    double knock;         // a short mid-range thump (~180 Hz) between click and body
};

struct SnarePatch {
    const char* name;
    double toneHz, toneTau, toneMix;
    double noiseHp, noiseLp, noiseTau, noiseMix;
    double drive;
    double sizzle, sizzleTau;  // bright wire tail after the drive, slightly wide
    int bursts;                // > 0: a clap, this many hands a few ms apart
};

struct HatPatch {
    const char* name;
    double highpassHz, lowpassHz, decay, metal, pan;
};

struct CrashPatch {
    const char* name;
    double highpassHz, decay;
};

struct BassPatch {
    const char* name;
    double saw, square, sub;  // oscillator levels
    double detuneCents;
    double cutoffHz, envOctaves, envTau, q;
    double drive;
    double width;  // the two detuned saws spread left and right (the master keeps lows mono)
    AdsrShape amp;
};

struct SubPatch {
    const char* name;
    double octave;          // relative to the chord root
    double pulsesPerBeat;   // throb rate, locked to the beat grid
    double pulseDepth;
    double harmonic;        // second harmonic level, so small speakers hear it
    AdsrShape amp;
};

struct PadPatch {
    const char* name;
    int voices;            // detuned saws per note
    double detuneCents, width;
    double cutoffHz, q, lfoHz, lfoOctaves;
    AdsrShape amp;
    double driftCents;  // each voice wanders slowly on its own
    double envCutoff;   // how far the filter follows the amplitude envelope (0 none, 1 closed at 0)
    double air;         // breathing noise above the voices (bright and open when the pad is alone)
    double shimmer;     // octave-up sine layer of every note, left and right apart
};

struct PluckPatch {
    const char* name;
    double saw, pulse, pulseWidth, sine;
    double detuneCents;
    double cutoffHz, envOctaves, envTau, q;
    int octave;  // added to the chord tones
    AdsrShape amp;
    double spread;           // each note lands somewhere else in the stereo field, up to this far
    double fmIndex, fmRatio, fmTau;  // a sine carrier frequency-modulated at this ratio, index decaying
};

struct LeadPatch {
    const char* name;
    double saw, pulseSub;  // pulse one octave down thickens the line
    double detuneCents, width;
    double cutoffHz, envOctaves, envTau, q;
    double vibratoHz, vibratoCents, vibratoDelay;
    double scoopSeconds;  // each note slides up into its pitch (time constant)
    double velocityTone;  // how much softer notes close the filter (0 none, 1 fully)
    AdsrShape amp;
    double outer;                    // two further saws at 2.3x the detune, panned fully out
    double fm, fmRatio, fmIndex, fmTau;  // FM layer: its level, ratio, index and index decay
};

struct RiserPatch {
    const char* name;
    double startHz, endHz, q;
    double noise, tonal;
    int toneNote, toneOctaves;  // saw sweep from toneNote up this many octaves
    double cutBeats;            // silent for this long before its end: the downbeat arrives into a gap
    bool fall;                  // a downlifter: sweeps and fades the other way, from the event's start
};

struct ImpactPatch {
    const char* name;
    double boomStartHz, boomEndHz, boomTau, boomDecay;
    double noiseDecay, noise;
    double drive;
    double ringHz, ring, ringDecay;  // a detuned metallic ring that hangs over the hit
};

const std::vector<KickPatch>& kickPatches();
const std::vector<SnarePatch>& snarePatches();
const std::vector<HatPatch>& hatPatches();
const std::vector<CrashPatch>& crashPatches();
const std::vector<BassPatch>& bassPatches();
const std::vector<SubPatch>& subPatches();
const std::vector<PadPatch>& padPatches();
const std::vector<PluckPatch>& pluckPatches();
const std::vector<LeadPatch>& leadPatches();
const std::vector<RiserPatch>& riserPatches();
const std::vector<ImpactPatch>& impactPatches();

// Index of the patch called `name` in the table of `part`, or -1.
int findPatch(Part part, const char* name);

}  // namespace synth
