// Sound settings of every instrument (see patches.h for the units).
#include "tools/synth/patches.h"

#include <cstring>

namespace synth {

const std::vector<KickPatch>& kickPatches() {
    static const std::vector<KickPatch> t = {
        // name     startHz endHz pitchTau hold   ampTau length click drive tickHz tick knock
        {"soft",    150.0,  47.0, 0.030,   0.010, 0.12,  0.40,  0.10, 1.3,  2200.0, 0.10, 0.15},
        {"punch",   240.0,  50.0, 0.024,   0.025, 0.11,  0.38,  0.30, 2.2,  3400.0, 0.25, 0.20},
        {"heavy",   260.0,  46.0, 0.030,   0.035, 0.13,  0.42,  0.34, 2.8,  3000.0, 0.30, 0.25},
    };
    return t;
}

const std::vector<SnarePatch>& snarePatches() {
    static const std::vector<SnarePatch> t = {
        // name    toneHz toneTau toneMix noiseHp noiseLp noiseTau noiseMix drive sizzle sizTau bursts
        {"snare",  190.0, 0.045,  0.55,   1400.0, 7500.0, 0.150,   0.70,    1.8,  0.45,  0.19,  0},
        {"roll",   210.0, 0.030,  0.40,   1800.0, 7500.0, 0.070,   0.70,    1.4,  0.35,  0.08,  0},
        {"clap",   240.0, 0.020,  0.15,   1000.0, 6000.0, 0.130,   0.85,    1.6,  0.40,  0.16,  4},
        {"tom",    105.0, 0.120,  0.90,   600.0,  3000.0, 0.060,   0.25,    1.6,  0.05,  0.05,  0},
        {"snap",   330.0, 0.018,  0.35,   2500.0, 9000.0, 0.060,   0.80,    1.5,  0.50,  0.09,  0},
    };
    return t;
}

const std::vector<HatPatch>& hatPatches() {
    static const std::vector<HatPatch> t = {
        // name     hp      lp       decay  metal pan
        {"closed",  7500.0, 15000.0, 0.022, 0.35, 0.35},
        {"open",    6500.0, 13000.0, 0.110, 0.45, -0.35},
        {"shaker",  4000.0, 8500.0,  0.035, 0.00, -0.45},
        {"tick",    8000.0, 16000.0, 0.012, 0.50, 0.45},
    };
    return t;
}

const std::vector<CrashPatch>& crashPatches() {
    static const std::vector<CrashPatch> t = {
        {"crash", 4000.0, 1.0},
        {"ride",  6000.0, 0.22},
    };
    return t;
}

const std::vector<BassPatch>& bassPatches() {
    static const std::vector<BassPatch> t = {
        // name     saw  sq   sub  detune cutoff envOct envTau q    drive width amp{a, d, s, r}
        {"round",   0.50, 0.0, 0.90, 6.0,  320.0, 2.0,   0.10,  0.9, 1.5, 0.5,  {0.003, 0.20, 0.70, 0.030}},
        {"gallop",  0.65, 0.2, 0.80, 10.0, 420.0, 2.5,   0.07,  1.2, 2.0, 0.7,  {0.002, 0.10, 0.55, 0.025}},
        {"reese",   0.90, 0.0, 0.85, 22.0, 700.0, 1.8,   0.22,  1.1, 3.2, 0.9,  {0.004, 0.40, 0.80, 0.040}},
        {"rolling", 0.70, 0.3, 0.80, 12.0, 520.0, 2.2,   0.06,  1.3, 2.2, 0.8,  {0.002, 0.08, 0.50, 0.020}},
        {"deep",    0.25, 0.0, 1.00, 4.0,  220.0, 1.0,   0.30,  0.7, 1.2, 0.0,  {0.020, 0.50, 0.60, 0.120}},
        {"growl",   0.85, 0.4, 0.80, 16.0, 480.0, 3.0,   0.09,  2.2, 3.6, 0.8,  {0.002, 0.16, 0.60, 0.030}},
    };
    return t;
}

const std::vector<SubPatch>& subPatches() {
    static const std::vector<SubPatch> t = {
        // name    octave pulses depth harmonic amp{a, d, s, r}
        {"swell",  0.0,   2.0,   0.65, 0.25,    {0.80, 2.0, 1.0, 0.40}},
        {"low",    0.0,   1.0,   0.30, 0.20,    {0.40, 2.0, 1.0, 0.30}},
    };
    return t;
}

const std::vector<PadPatch>& padPatches() {
    static const std::vector<PadPatch> t = {
        // name    voices detune width cutoff  q    lfoHz lfoOct amp{a, d, s, r}              drift envCut air   shimmer
        {"warm",   5,     14.0,  0.9,  2600.0, 0.8, 0.11, 0.6,   {1.20, 2.0, 0.85, 0.90},    5.0,  0.5,   0.10, 0.10},
        {"wide",   7,     22.0,  1.0,  3600.0, 0.7, 0.07, 0.5,   {0.50, 2.0, 0.80, 0.70},    6.0,  0.3,   0.07, 0.08},
        {"stab",   5,     18.0,  1.0,  4200.0, 1.1, 0.00, 0.0,   {0.004, 0.18, 0.25, 0.20},  0.0,  0.8,   0.00, 0.00},
        {"final",  7,     18.0,  1.0,  4000.0, 0.7, 0.05, 0.4,   {0.003, 1.2, 0.30, 0.22},   4.0,  0.6,   0.06, 0.12},
        {"glow",   5,     10.0,  1.0,  2200.0, 0.7, 0.09, 0.8,   {1.50, 2.0, 0.90, 0.60},    5.0,  0.4,   0.12, 0.16},
    };
    return t;
}

const std::vector<PluckPatch>& pluckPatches() {
    static const std::vector<PluckPatch> t = {
        // name    saw  pulse pw    sine detune cutoff envOct envTau q    oct amp{a, d, s, r}            spread fmIdx fmRatio fmTau
        {"arp",    0.6, 0.5,  0.30, 0.0, 7.0,   900.0, 3.0,   0.09,  1.6, 1,  {0.002, 0.20, 0.0, 0.15},  0.85,   0.0,  1.0,    0.1},
        {"glass",  0.0, 0.2,  0.25, 0.7, 3.0,   2600.0, 1.5,  0.30,  0.8, 2,  {0.003, 0.70, 0.0, 0.80},  0.7,   2.2,  3.5,    0.25},
        {"bright", 0.7, 0.4,  0.20, 0.0, 9.0,   1300.0, 3.2,  0.07,  2.0, 1,  {0.002, 0.15, 0.0, 0.12},  0.8,   0.0,  1.0,    0.1},
        {"bell",   0.0, 0.35, 0.15, 0.6, 5.0,   3000.0, 1.2,  0.20,  0.9, 1,  {0.002, 0.45, 0.0, 0.40},  0.85,   3.0,  3.5,    0.18},
    };
    return t;
}

const std::vector<LeadPatch>& leadPatches() {
    static const std::vector<LeadPatch> t = {
        // name   saw  pSub detune width cutoff  envOct envTau q    vibHz vibCt vibDelay scoop velTone amp{a, d, s, r}            outer fm   fmRatio fmIdx fmTau
        {"lead",  0.8, 0.4, 9.0,   0.75,  2400.0, 1.6,  0.25,  1.1, 5.3,  18.0, 0.25,    0.04, 0.6,   {0.010, 0.50, 0.75, 0.12}, 0.7,  0.25, 2.0,    1.6,  0.15},
        {"soft",  0.6, 0.2, 6.0,   0.6,  1800.0, 1.0,  0.40,  0.8, 4.8,  14.0, 0.35,    0.06, 0.4,   {0.060, 0.80, 0.70, 0.40}, 0.4,  0.20, 1.0,    1.0,  0.40},
        {"hook",  0.9, 0.5, 16.0,  0.9,  2100.0, 2.2,  0.10,  1.5, 5.6,  12.0, 0.30,    0.02, 0.8,   {0.003, 0.22, 0.55, 0.08}, 0.6,  0.30, 3.0,    2.2,  0.06},
        {"peak",  0.9, 0.3, 12.0,  0.7,  2800.0, 1.4,  0.35,  1.0, 5.8,  24.0, 0.20,    0.05, 0.7,   {0.015, 0.60, 0.80, 0.15}, 0.6,  0.25, 2.0,    1.8,  0.20},
        {"chime", 0.2, 0.0, 5.0,   0.8,  3200.0, 1.0,  0.30,  0.8, 4.5,  8.0,  0.40,    0.006, 0.5,   {0.004, 0.60, 0.35, 0.50}, 0.3,  0.70, 3.5,    2.5,  0.35},
    };
    return t;
}

const std::vector<RiserPatch>& riserPatches() {
    static const std::vector<RiserPatch> t = {
        // name    startHz endHz   q    noise tonal toneNote octaves cutBeats fall
        {"long",   250.0,  9000.0, 2.5, 1.0,  0.25, 50,      2,      0.5,     false},
        {"short",  500.0,  10000.0, 2.0, 1.0, 0.15, 57,      1,      0.5,     false},
        {"swell",  300.0,  4000.0, 1.2, 0.8,  0.0,  50,      0,      0.25,    false},
        {"tonal",  400.0,  7000.0, 3.0, 0.6,  0.55, 38,      3,      0.5,     false},  // the saw climbs three octaves
        {"fall",   9000.0, 300.0,  1.5, 1.0,  0.0,  62,      -1,     0.0,     true},   // a downlifter after a hit
    };
    return t;
}

const std::vector<ImpactPatch>& impactPatches() {
    static const std::vector<ImpactPatch> t = {
        // name    boomStart boomEnd boomTau boomDecay noiseDecay noise drive ringHz ring  ringDecay
        {"impact", 120.0,    34.0,   0.09,   0.80,     0.45,      0.65, 2.4,  0.0,   0.0,  1.0},
        {"final",  110.0,    34.0,   0.12,   0.40,     0.35,      0.70, 2.0,  880.0, 0.12, 0.9},
        {"soft",   90.0,     36.0,   0.10,   0.60,     0.30,      0.45, 1.6,  0.0,   0.0,  1.0},
        {"drop",   150.0,    30.0,   0.08,   0.95,     0.60,      0.75, 3.0,  0.0,   0.0,  1.0},
        {"bright", 130.0,    38.0,   0.07,   0.70,     0.55,      0.70, 2.4,  1320.0, 0.10, 0.7},
        {"glow",   100.0,    34.0,   0.10,   0.70,     0.50,      0.50, 1.8,  587.3, 0.14, 1.4},
    };
    return t;
}

namespace {
template <typename T>
int indexOf(const std::vector<T>& table, const char* name) {
    for (size_t i = 0; i < table.size(); ++i)
        if (std::strcmp(table[i].name, name) == 0) return static_cast<int>(i);
    return -1;
}
}  // namespace

int findPatch(Part part, const char* name) {
    switch (part) {
        case Part::Kick: return indexOf(kickPatches(), name);
        case Part::Snare: return indexOf(snarePatches(), name);
        case Part::Hat: return indexOf(hatPatches(), name);
        case Part::Crash: return indexOf(crashPatches(), name);
        case Part::Bass: return indexOf(bassPatches(), name);
        case Part::Sub: return indexOf(subPatches(), name);
        case Part::Pad: return indexOf(padPatches(), name);
        case Part::Pluck: return indexOf(pluckPatches(), name);
        case Part::Lead: return indexOf(leadPatches(), name);
        case Part::Riser: return indexOf(riserPatches(), name);
        case Part::Impact: return indexOf(impactPatches(), name);
        case Part::Count: break;
    }
    return -1;
}

}  // namespace synth
