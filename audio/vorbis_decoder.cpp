// The one translation unit that compiles stb_vorbis (our fixed copy of
// Debian's header, see stb_vorbis_patch.cmake). The decoder is given the
// engine's own runtime: heap blocks, byte routines and, where exactness
// allows, scalar math. Only the memory and pull APIs are compiled; the
// decoder never touches files.
#include "audio/vorbis_decoder.h"

// The C headers the decoder includes come first, so the macros below rename
// only the decoder's calls and not the library's declarations.
#include <assert.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#if defined(__MINGW32__)
#include <malloc.h>
#elif defined(__linux__)
#include <alloca.h>
#endif

#include "core/heap.h"
#include "core/scalar_math.h"

namespace {
// A zero mantissa stays zero whatever the exponent (x * 2^n would give
// 0 * inf for the largest exponents of a header float).
float vorbisScale(float x, int n) { return x == 0.0f ? 0.0f : scaleByPowerOfTwo(x, n); }
}  // namespace

#define malloc(bytes) heapAlloc(bytes)
#define realloc(block, bytes) heapRealloc(block, bytes)
#define free(block) heapFree(block)
#define memcpy copyBytes
#define memset fillBytes
#define memcmp compareBytes
// The transform and window tables and the header floats use the engine's
// math. exp, log, floor and pow stay the C library's: they serve only the
// codebook test "is r the integer dim-th root of entries", which needs exact
// integer powers that single-precision exp2/log2 do not give (5^1 comes out
// as 4.9999995, and books of a million entries fail).
#define sin(x) sine(static_cast<float>(x))
#define cos(x) cosine(static_cast<float>(x))
#define ldexp(x, n) vorbisScale(static_cast<float>(x), n)

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis_fixed.h>

int32_t decodeVorbis(const uint8_t* data, size_t size, int32_t* channels, int16_t** samples) {
  *channels = 0;
  *samples = nullptr;
  if (!data || size > static_cast<size_t>(INT_MAX)) return -1;
  int decodedChannels = 0;
  short* decoded = nullptr;
  int frames = stb_vorbis_decode_memory(data, static_cast<int>(size), &decodedChannels, nullptr, &decoded);
  if (frames < 0) return frames;
  *channels = decodedChannels;
  *samples = decoded;
  return frames;
}

bool probeVorbis(const uint8_t* data, size_t size, int32_t* channels, uint32_t* sampleRate) {
  *channels = 0;
  *sampleRate = 0;
  if (!data || size > static_cast<size_t>(INT_MAX)) return false;
  int error = 0;
  stb_vorbis* stream = stb_vorbis_open_memory(data, static_cast<int>(size), &error, nullptr);
  if (!stream) return false;
  stb_vorbis_info info = stb_vorbis_get_info(stream);
  stb_vorbis_close(stream);
  *channels = info.channels;
  *sampleRate = info.sample_rate;
  return true;
}
