// Tempo-synced stereo echo: repeats alternate left and right, and every
// repeat passes a band-pass so the echoes darken and thin out as they fade
// instead of piling up mud under the dry sound.
#pragma once

#include "tools/synth/stereo_buffer.h"

namespace synth {

struct PingPongSettings {
    double delayBeats;  // time between repeats
    double feedback;    // 0..<1
    double lowpassHz;
    double highpassHz;
};

// Adds the echoes of `in` (not the dry signal) to `out`.
void pingPongDelay(const StereoBuffer& in, const PingPongSettings& s, StereoBuffer& out);

}  // namespace synth
