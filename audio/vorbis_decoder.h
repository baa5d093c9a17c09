// Whole-file Ogg Vorbis decoding into interleaved signed 16-bit samples.
// Wraps stb_vorbis_decode_memory; the decoder allocates from our heap, so the
// samples are released with heapFree. Decoding never reads outside `data`
// and never writes outside its own blocks, whatever the bytes are.
#pragma once
#include <cstddef>
#include <cstdint>

// Returns the number of frames decoded (samples per channel, 0 or more) and
// sets *channels and *samples (channels x frames values, on our heap). On
// failure returns a negative value, *channels is 0 and *samples is null.
int32_t decodeVorbis(const uint8_t* data, size_t size, int32_t* channels, int16_t** samples);

// Reads only the headers: the channel count and the sample rate. False when
// the bytes do not start an Ogg Vorbis stream the decoder accepts.
bool probeVorbis(const uint8_t* data, size_t size, int32_t* channels, uint32_t* sampleRate);
