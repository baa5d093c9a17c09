// A whole music file decoded for playing: every stream of a chained Ogg file
// one after the other (they must agree in channels and sample rate), ending
// at the first damage. Damage is bytes that do not form valid pages with
// valid pages after them, or a stream that stops decoding before the frames
// its pages state; a file that is merely cut short is not damaged, it holds
// less. The decoded samples are on our heap (release with heapFree).
#pragma once
#include <cstddef>
#include <cstdint>

struct DecodedMusic {
  int16_t* samples = nullptr;
  int32_t channels = 0;
  uint32_t sampleRate = 0;
  int32_t frames = 0;          // what plays: up to the first damage
  int32_t streams = 0;         // chained streams in the file
  int64_t statedFrames = 0;    // what the file's pages say all its streams hold
  bool damaged = false;        // the audio stops before its stated end
};

// False, with `why` set, when nothing can be played: not Ogg Vorbis (or the
// first stream's headers are damaged), chained streams that differ in
// channels or sample rate, too many streams, or no memory. True otherwise,
// also for 0 frames. Reads only the headers when `headersOnly` (frames 0).
bool decodeMusicFile(const uint8_t* data, size_t size, DecodedMusic* music, const char** why,
                     bool headersOnly = false);
