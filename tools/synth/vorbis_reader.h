// Decodes a whole Ogg Vorbis stream held in memory with libvorbisfile, the
// way the show will hear it: used to measure the codec's peak overshoot and
// by music_check.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/synth/stereo_buffer.h"

namespace synth {

struct DecodedAudio {
    int rate = 0;
    int channels = 0;
    StereoBuffer audio;  // a mono stream is copied to both sides
};

bool decodeVorbis(const std::vector<uint8_t>& bytes, DecodedAudio& out);

// Largest absolute sample of either channel.
double peakOf(const StereoBuffer& b);

}  // namespace synth
