// Ogg Vorbis encoding of the mastered mix with libvorbisenc. The output is a
// pure function of the samples: the stream serial number is fixed and the
// comment header carries no date, so the same score gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/synth/stereo_buffer.h"

namespace synth {

constexpr int kOggSerial = 0x4C554D31;  // fixed: determinism over uniqueness

// Encodes at VBR `quality` (-0.1..1). Returns false (and a message) if the
// encoder refuses the settings.
bool encodeVorbis(const StereoBuffer& audio, float quality, std::vector<uint8_t>& out, std::string& error);

}  // namespace synth
