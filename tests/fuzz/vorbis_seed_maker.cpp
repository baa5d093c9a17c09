// Writes the seed corpus of the vorbis_load fuzz target into the folder
// given: short real streams (mono, stereo, stereo at the best quality, a few
// frames, no frames) encoded with libvorbis, a stream cut inside its setup header, the hostile
// comment headers of the decoder tests, and chained streams.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/audio/ogg_encoder.h"

namespace {

bool writeSeed(const std::string& folder, const char* name, const std::vector<uint8_t>& bytes) {
  std::string path = folder + "/" + name + ".ogg";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

std::vector<uint8_t> withLe32(std::vector<uint8_t> bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorbis_seed_maker <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::vector<uint8_t> mono = encodeOggVorbis(1, makeTestTone(1, 3000), 0.0f);
  const std::vector<uint8_t> stereo = encodeOggVorbis(2, makeTestTone(2, 2500), 0.0f);
  bool ok = writeSeed(folder, "mono", mono) && writeSeed(folder, "stereo", stereo) &&
            writeSeed(folder, "stereo_best_quality", encodeOggVorbis(2, makeTestTone(2, 1500), 1.0f)) &&
            writeSeed(folder, "few_frames", encodeOggVorbis(2, makeTestTone(2, 40), 0.0f)) &&
            writeSeed(folder, "no_frames", encodeOggVorbis(1, {}, 0.0f)) &&
            writeSeed(folder, "cut_setup", std::vector<uint8_t>(mono.begin(), mono.begin() + mono.size() / 3));

  int64_t vendorAt = findVendorLengthOffset(mono);
  if (vendorAt < 0) return 1;
  size_t at = static_cast<size_t>(vendorAt);
  size_t countAt = at + 4 + (mono[at] | mono[at + 1] << 8 | mono[at + 2] << 16 | uint32_t(mono[at + 3]) << 24);
  ok = ok && writeSeed(folder, "vendor_length_minus_one", withLe32(mono, at, 0xFFFFFFFFu)) &&
       writeSeed(folder, "comment_count_overflow", withLe32(mono, countAt, 0x10000000u)) &&
       writeSeed(folder, "comment_count_truncated", withLe32(mono, countAt, 0x20000001u));
  // Chained files: two streams alike (played one after the other; the first
  // one's short last frame once left the decoder a negative overlap), and a
  // mono stream chained to a stereo one (refused).
  std::vector<uint8_t> chained = stereo;
  chained.insert(chained.end(), stereo.begin(), stereo.end());
  std::vector<uint8_t> mixed = mono;
  mixed.insert(mixed.end(), stereo.begin(), stereo.end());
  ok = ok && writeSeed(folder, "chained", chained) && writeSeed(folder, "chained_mono_then_stereo", mixed);
  return ok ? 0 : 1;
}
