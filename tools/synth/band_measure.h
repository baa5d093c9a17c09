// Stereo and spectral measures for the check: a Linkwitz-Riley crossover
// that splits a track into the bands below and above a frequency, the
// left/right correlation of a band, and band power (mean and floor).
#pragma once

#include <cstddef>
#include <vector>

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

// Band powers over time: the track split at `edges` (ascending Hz) by a chain
// of Linkwitz-Riley crossovers into edges.size() + 1 bands, and the power of
// each band summed over each step [stepStarts[k], stepStarts[k + 1]) (the
// last step runs to the end). power[k][band] holds the sum over the step's
// frames of the mean of both sides' squares.
struct BandSteps {
    std::vector<double> edges;
    std::vector<size_t> stepStarts;
    std::vector<std::vector<double>> power;
};
BandSteps measureBandSteps(const StereoBuffer& in, const std::vector<double>& edges,
                           const std::vector<size_t>& stepStarts, double sampleRate);

// Share of the power of frames [from, to) that sits in the side signal
// (L - R) / 2 rather than the mid (L + R) / 2: 0 for mono, 0.5 for unrelated
// sides, 1 for one side the other inverted.
double sideShare(const StereoBuffer& b, size_t from, size_t to);

}  // namespace synth
