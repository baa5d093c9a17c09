// Reading and cutting the soundtrack.
#include "tools/video_export/soundtrack.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "audio/vorbis_decoder.h"
#include "core/heap.h"

// Decodes a whole Vorbis file into memory and cuts ranges of samples out of it. loadSoundtrack
// copies the decoded samples into the Soundtrack and frees the decoder's buffer, so
// soundtrackSlice works from that copy alone; on failure `out` is left as it was.
bool loadSoundtrack(const std::string& path, Soundtrack& out, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read " + path;
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  int32_t channels = 0;
  int16_t* samples = nullptr;
  int32_t frames = decodeVorbis(bytes.data(), bytes.size(), &channels, &samples);
  if (frames < 0 || channels <= 0) {
    error = "cannot decode " + path;
    return false;
  }
  out.channels = channels;
  out.samples.assign(samples, samples + static_cast<size_t>(frames) * channels);
  heapFree(samples);
  return true;
}

std::vector<int16_t> soundtrackSlice(const Soundtrack& track, int64_t start, int64_t count) {
  // Starting from silence gives the slice its full length whatever the track covers. With 100
  // frames of music, a start of 90 and a count of 20 copy ten frames and leave ten silent.
  std::vector<int16_t> slice(static_cast<size_t>(std::max<int64_t>(count, 0)) * track.channels, 0);
  int64_t from = std::max<int64_t>(start, 0);
  int64_t to = std::min(start + count, track.frames());
  if (to > from) {
    std::copy(track.samples.begin() + from * track.channels, track.samples.begin() + to * track.channels,
              slice.begin() + (from - start) * track.channels);
  }
  return slice;
}
