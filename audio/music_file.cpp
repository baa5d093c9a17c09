// Chained streams are decoded one by one, each from its own pages, and laid
// end to end; a stream the decoder gives up on before its stated end, or the
// stream where the pages break, is the last one kept.
#include "audio/music_file.h"

#include <cstdint>

#include "audio/ogg_pages.h"
#include "audio/vorbis_decoder.h"
#include "core/heap.h"

namespace {
// The decoder's count and the last page's granule position agree to the
// frame on whole streams; a stream that stops short of its stated end by
// more than one long block (2048 frames) stopped decoding early.
constexpr int64_t kShortfallAllowed = 2048;

bool refuse(DecodedMusic* music, const char** why, const char* reason) {
  heapFree(music->samples);
  *music = DecodedMusic{};
  *why = reason;
  return false;
}
}  // namespace

bool decodeMusicFile(const uint8_t* data, size_t size, DecodedMusic* music, const char** why, bool headersOnly) {
  *music = DecodedMusic{};
  *why = nullptr;
  const OggLayout layout = scanOggPages(data, size);
  if (layout.tooManyStreams) return refuse(music, why, "it chains more than 64 Ogg streams");
  int32_t channels = 0;
  uint32_t rate = 0;
  if (layout.streamCount == 0 ||
      !probeVorbis(data + layout.streams[0].begin, layout.streams[0].end - layout.streams[0].begin, &channels, &rate)) {
    return refuse(music, why, "not an Ogg Vorbis file, or its headers are damaged");
  }
  music->channels = channels;
  music->sampleRate = rate;
  music->streams = layout.streamCount;
  for (int32_t s = 0; s < layout.streamCount; ++s) {
    const OggStream& stream = layout.streams[s];
    music->statedFrames += static_cast<int64_t>(stream.statedFrames);
    int32_t c = 0;
    uint32_t r = 0;
    if (s > 0 && probeVorbis(data + stream.begin, stream.end - stream.begin, &c, &r) && (c != channels || r != rate)) {
      return refuse(music, why, "its chained Ogg streams differ in channels or sample rate");
    }
  }
  if (headersOnly) return true;

  // Damage with sound pages after it breaks the music there; damage at the
  // very end is a file cut short, which holds less but is not broken.
  const bool broken = layout.damagedAt < size && layout.pagesAfterDamage;
  if (broken && layout.damagedStream < 0) {  // nothing sound before the damage
    music->damaged = true;
    return true;
  }
  int64_t frames = 0;
  for (int32_t s = 0; s < layout.streamCount && !music->damaged; ++s) {
    const OggStream& stream = layout.streams[s];
    int32_t c = 0;
    int16_t* decoded = nullptr;
    const int32_t got = decodeVorbis(data + stream.begin, stream.end - stream.begin, &c, &decoded);
    int64_t keep = got > 0 && c == channels ? got : 0;
    if (broken && s == layout.damagedStream) {
      music->damaged = true;
      if (keep > static_cast<int64_t>(stream.framesBeforeDamage)) keep = static_cast<int64_t>(stream.framesBeforeDamage);
    } else if (keep + kShortfallAllowed < static_cast<int64_t>(stream.statedFrames)) {
      music->damaged = true;  // the decoder gave up before the stream's end
    }
    if (frames + keep > INT32_MAX) keep = INT32_MAX - frames;
    if (keep > 0) {
      const size_t before = static_cast<size_t>(frames) * static_cast<size_t>(channels);
      const size_t added = static_cast<size_t>(keep) * static_cast<size_t>(channels);
      if (s == 0) {
        music->samples = decoded;  // the common case: one stream, no copy
        decoded = nullptr;
      } else {
        int16_t* grown = static_cast<int16_t*>(heapRealloc(music->samples, sizeof(int16_t) * (before + added)));
        if (!grown) {
          heapFree(decoded);
          return refuse(music, why, "no memory for its decoded samples");
        }
        copyBytes(grown + before, decoded, sizeof(int16_t) * added);
        music->samples = grown;
      }
      frames += keep;
    }
    heapFree(decoded);
  }
  music->frames = static_cast<int32_t>(frames);
  return true;
}
