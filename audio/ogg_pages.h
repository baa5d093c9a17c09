// The page layout of an Ogg file, read without decoding: where each chained
// stream begins and ends, how many frames each says it holds (the granule
// position of its last page), and where the bytes first stop forming valid
// pages (a broken capture pattern, a page that runs past the end, a failed
// checksum). The decoder trusts none of this; the music loader uses it to
// decode chained streams one after the other and to tell audio that stops
// decoding early from audio that simply ends.
#pragma once
#include <cstddef>
#include <cstdint>

struct OggStream {
  size_t begin = 0;            // first byte of its first page
  size_t end = 0;              // one past its last page
  uint64_t statedFrames = 0;   // the largest granule position of its pages
  uint64_t framesBeforeDamage = 0;  // the same, counting only pages before the damage
};

constexpr int32_t OGG_MAX_STREAMS = 64;

struct OggLayout {
  OggStream streams[OGG_MAX_STREAMS];
  int32_t streamCount = 0;
  bool tooManyStreams = false;
  // Offset of the first byte that is not part of a valid page; `size` when
  // every byte is. Valid pages may follow the damage (`pagesAfterDamage`).
  size_t damagedAt = 0;
  int32_t damagedStream = -1;   // the stream the damage falls into
  bool pagesAfterDamage = false;
};

OggLayout scanOggPages(const uint8_t* data, size_t size);
