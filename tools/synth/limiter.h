// Master dynamics: a glue compressor and a look-ahead peak limiter.
//
// The limiter guarantees its ceiling: the gain applied to a sample is the
// average, over the look-ahead window, of windowed minima that all include
// that sample's own required gain, so it can never be larger than what the
// sample needs. The attack is the look-ahead window (a smooth ramp, no
// clicks); the release is exponential.
#pragma once

#include "tools/synth/stereo_buffer.h"

namespace synth {

struct LimiterSettings {
    double ceiling;        // linear peak the output never exceeds
    double lookaheadMs;
    double releaseMs;
};

void limit(StereoBuffer& buf, const LimiterSettings& s);

struct CompressorSettings {
    double thresholdDb;
    double ratio;
    double kneeDb;
    double attackMs;
    double releaseMs;
    double makeupDb;
};

// Stereo-linked feed-forward compressor with a soft knee; smooths the level
// between sections and glues the parts together.
void compress(StereoBuffer& buf, const CompressorSettings& s);

inline double dbToGain(double db) { return std::pow(10.0, db / 20.0); }
inline double gainToDb(double g) { return 20.0 * std::log10(g > 1e-12 ? g : 1e-12); }

}  // namespace synth
