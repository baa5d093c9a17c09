// Stereo reverb: a feedback delay network of eight modulated lines mixed by a
// Hadamard matrix, fed through allpass diffusers. The loop gains follow the
// requested decay time (RT60) and a low-pass in every line makes highs die
// first, like air and soft walls.
#pragma once

#include "tools/synth/stereo_buffer.h"

namespace synth {

struct ReverbSettings {
    double decaySeconds;  // RT60 of the mid band
    double size;          // scales the line lengths (1 = a large hall)
    double dampingHz;     // loop low-pass cutoff
    double predelayMs;
    double inputHighpassHz;
};

// Adds the wet signal of `in` to `out`.
void reverb(const StereoBuffer& in, const ReverbSettings& s, StereoBuffer& out);

}  // namespace synth
