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
};

struct SnarePatch {
    const char* name;
    double toneHz, toneTau, toneMix;
    double noiseHp, noiseLp, noiseTau, noiseMix;
    double drive;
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
};

struct PluckPatch {
    const char* name;
    double saw, pulse, pulseWidth, sine;
    double detuneCents;
    double cutoffHz, envOctaves, envTau, q;
    int octave;  // added to the chord tones
    AdsrShape amp;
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
};

struct RiserPatch {
    const char* name;
    double startHz, endHz, q;
    double noise, tonal;
    int toneNote, toneOctaves;  // saw sweep from toneNote up this many octaves
    double cutBeats;            // silent for this long before its end: the downbeat arrives into a gap
};

struct ImpactPatch {
    const char* name;
    double boomStartHz, boomEndHz, boomTau, boomDecay;
    double noiseDecay, noise;
    double drive;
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
