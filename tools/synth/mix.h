// The mixing desk: renders every part into its own track, ducks the tracks
// under the kick, feeds the echo and reverb sends, sums and masters the
// result (glue compression, soft clip, look-ahead limiter).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/synth/score.h"
#include "tools/synth/stereo_buffer.h"

namespace synth {

struct TrackSettings {
    Part part;
    double gainDb;
    double duck;        // 0..1 depth of the sidechain dip under each kick
    double reverbSend;  // linear send levels
    double delaySend;
};

const std::vector<TrackSettings>& trackSettings();

// First master ceiling: below -1 dBFS with room for the codec's overshoot.
constexpr double kCeilingDb = -1.5;
// Highest decoded peak we accept before mastering again with a lower ceiling.
constexpr double kDecodedPeakTargetDb = -1.2;

// Gain (0..1] the sidechain applies at every frame, from the kick events.
std::vector<float> sidechainCurve(const std::vector<Event>& events, size_t frames);

// Renders `frames` samples of the mix, effects included, before mastering.
// Events that start past the end are skipped; tails that run past it are cut.
// With `solo` set, only that part is heard (the kick still drives the ducking).
// `sends` scales the effect sends over time (none: unscaled).
StereoBuffer renderMix(const std::vector<Event>& events, size_t frames, Part solo = Part::Count,
                       const std::vector<SendRow>& sends = {});

// The send automation's factor at `beat` (linear between rows; 1 before the
// first and with no rows; the last row holds).
double sendFactor(const std::vector<SendRow>& rows, double beat, bool reverbSend);

// The echo return in place: lowered while its own source (`send`) plays
// and under each kick (`duck`, from sidechainCurve), coming back in the gaps,
// and thinned below the bass.
void shapeEchoReturn(const StereoBuffer& send, const std::vector<float>& duck, StereoBuffer& echoes);

// Below this the master is mono: the side signal is high-passed here.
constexpr double kMonoBelowHz = 150.0;

// Mastering in place: DC removal, mono lows, glue compression, soft clip,
// look-ahead limiting to `ceilingDb`, and a fade into silence at the very
// end. From frame `quietFrom` on (the show's end) the master is silent, after
// a two-beat fade that only lowers what has already died away.
void masterMix(StereoBuffer& mix, double ceilingDb, size_t quietFrom = SIZE_MAX);

}  // namespace synth
