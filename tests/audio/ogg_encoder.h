// Real Ogg Vorbis streams for the audio tests and the fuzz seeds, encoded in
// the build with libvorbis from signals made here, so no binary fixture is
// checked in. The same input always gives the same bytes.
#pragma once
#include <cstdint>
#include <vector>

// A sine per channel (a different pitch each), `frames` frames interleaved,
// at about -6 dBFS.
std::vector<int16_t> makeTestTone(int32_t channels, int32_t frames);

// Encodes interleaved samples (`channels` per frame) at `rate` Hz.
std::vector<uint8_t> encodeOggVorbis(int32_t channels, const std::vector<int16_t>& samples, float quality = 0.4f,
                                     long rate = 44100);

// Byte offset of the comment header's vendor length field (the 32-bit
// little-endian length right after "\x03vorbis"), or -1.
int64_t findVendorLengthOffset(const std::vector<uint8_t>& ogg);
