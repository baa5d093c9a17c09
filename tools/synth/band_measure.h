// Stereo and spectral measures for the check: a Linkwitz-Riley crossover
// that splits a track into the bands below and above a frequency, the
// left/right correlation of a band, and band power (mean and floor).
#pragma once

#include <cstddef>

#include "tools/synth/stereo_buffer.h"

namespace synth {

struct BandSplit {
    StereoBuffer low, high;
};

// Fourth-order Linkwitz-Riley split at `hz` (-6 dB at the crossover, 24 dB
// per octave either side); the two bands sum back to an all-pass copy.
BandSplit splitBands(const StereoBuffer& in, double hz, double sampleRate);

// Normalised left/right correlation of frames [from, to): +1 when both
// sides carry the same signal, 0 when they are unrelated, -1 when one is
// the other inverted. A silent range counts as mono (+1).
double correlation(const StereoBuffer& b, size_t from, size_t to);

// Mean power of frames [from, to) in dBFS (the mean of both sides' squares;
// a full-scale sine reads -3 dB).
double powerDb(const StereoBuffer& b, size_t from, size_t to);

// The level that a fraction `share` of the `window`-frame windows of
// [from, to) stay below, in dBFS: with share 0.1, the quiet floor between
// hits, which a constant hiss lifts and a hat pattern does not.
double powerFloorDb(const StereoBuffer& b, size_t from, size_t to, size_t window, double share);

}  // namespace synth
