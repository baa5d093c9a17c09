// Ogg page walking: each page is checked whole (capture pattern, version,
// segment table and body inside the file, CRC-32 of the page) before its
// fields are believed. After damage the walk looks for the next valid page,
// so damage in the middle of a file is told apart from a file cut short.
#include "audio/ogg_pages.h"

namespace {
constexpr size_t kHeaderBytes = 27;
constexpr uint8_t kBeginsStream = 0x02;
constexpr uint64_t kNoGranule = ~uint64_t{0};

// The Ogg checksum: CRC-32 with polynomial 0x04C11DB7, not reflected, no
// initial or final inversion.
struct CrcTable {
  uint32_t entries[256];
  CrcTable() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      entries[i] = r;
    }
  }
};

uint32_t readLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The length of the valid page at `at`, or 0.
size_t validPageAt(const uint8_t* data, size_t size, size_t at) {
  static const CrcTable crc;
  if (size - at < kHeaderBytes) return 0;
  const uint8_t* p = data + at;
  if (p[0] != 'O' || p[1] != 'g' || p[2] != 'g' || p[3] != 'S' || p[4] != 0) return 0;
  const size_t segments = p[26];
  if (size - at < kHeaderBytes + segments) return 0;
  size_t body = 0;
  for (size_t i = 0; i < segments; ++i) body += p[kHeaderBytes + i];
  const size_t length = kHeaderBytes + segments + body;
  if (size - at < length) return 0;
  uint32_t sum = 0;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t byte = (i >= 22 && i < 26) ? 0 : p[i];  // the checksum field counts as zero
    sum = (sum << 8) ^ crc.entries[((sum >> 24) ^ byte) & 0xFF];
  }
  return sum == readLe32(p + 22) ? length : 0;
}

uint64_t granuleOf(const uint8_t* page) {
  return static_cast<uint64_t>(readLe32(page + 6)) | static_cast<uint64_t>(readLe32(page + 10)) << 32;
}
}  // namespace

OggLayout scanOggPages(const uint8_t* data, size_t size) {
  OggLayout layout;
  layout.damagedAt = size;
  bool damaged = false;
  bool previousBegan = false;
  size_t at = 0;
  while (at < size) {
    const size_t length = validPageAt(data, size, at);
    if (length == 0) {
      if (!damaged) {
        damaged = true;
        layout.damagedAt = at;
        layout.damagedStream = layout.streamCount - 1;
      }
      // On to the next page that checks out, if any.
      size_t next = at + 1;
      while (next < size && validPageAt(data, size, next) == 0) ++next;
      at = next;
      previousBegan = false;
      continue;
    }
    if (damaged) layout.pagesAfterDamage = true;
    const uint8_t* page = data + at;
    // A page that begins a stream starts the next link of a chain, unless it
    // follows another such page (streams multiplexed side by side).
    const bool begins = (page[5] & kBeginsStream) != 0;
    if (layout.streamCount == 0 || (begins && !previousBegan)) {
      if (layout.streamCount == OGG_MAX_STREAMS) {
        layout.tooManyStreams = true;
        return layout;
      }
      layout.streams[layout.streamCount++].begin = at;
    }
    previousBegan = begins;
    OggStream& stream = layout.streams[layout.streamCount - 1];
    stream.end = at + length;
    const uint64_t granule = granuleOf(page);
    if (granule != kNoGranule && granule > stream.statedFrames) stream.statedFrames = granule;
    if (!damaged) stream.framesBeforeDamage = stream.statedFrames;
    at += length;
  }
  return layout;
}
