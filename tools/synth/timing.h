// The beat grid shared with the show's clock. The show turns played samples
// into beats by dividing by 26198.02, so every event of the track is placed
// at round(beat * 26198.02) samples; using the same constant here (and not
// the exact 44100*60/101) keeps kicks and pictures on the same sample.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/show_timing.h"

namespace synth {

constexpr int kSampleRate = SAMPLE_RATE;
constexpr int kChannels = 2;
constexpr double kSamplesPerBeat = 26198.02;
static_assert(static_cast<float>(kSamplesPerBeat) == SAMPLES_PER_BEAT, "the track and the show share one beat");
constexpr int kBeatsPerBar = 4;
// Bar 0 starts at beat 1: beat 0 is a one-beat pickup.
constexpr double kFirstBarBeat = 1.0;

inline int64_t beatToSample(double beat) { return std::llround(beat * kSamplesPerBeat); }

inline double barToBeat(double bar) { return kFirstBarBeat + bar * kBeatsPerBar; }

inline double secondsToSamples(double s) { return s * kSampleRate; }

}  // namespace synth
