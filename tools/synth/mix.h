// The mixing desk: renders every part into its own track, ducks the tracks
// under the kick, feeds the echo and reverb sends, sums and masters the
// result (glue compression, soft clip, look-ahead limiter).
#pragma once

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

// Master ceiling: below -1 dBFS with room for the codec's overshoot.
constexpr double kCeilingDb = -1.5;

// Gain (0..1] the sidechain applies at every frame, from the kick events.
std::vector<float> sidechainCurve(const std::vector<Event>& events, size_t frames);

// Renders `frames` samples of the mastered mix. Events that start past the
// end are skipped; tails that run past it are cut.
StereoBuffer renderMix(const std::vector<Event>& events, size_t frames);

}  // namespace synth
