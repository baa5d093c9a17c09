// video_diff: two exported videos (lossless FFV1 for a byte comparison)
// compared frame by frame: for each pair the largest difference of a colour
// channel in 8-bit steps, the pixels that differ at all and those that
// differ by more than one step. With --skip-a / --skip-b the comparison
// starts that many frames into a file (a chunk of a parallel export holds
// the export's frames from its first kept one). Prints its figures and ends
// with 0 when every pair compared is identical, 1 when one differs, 2 on a
// bad command line or a file that cannot be read. --png DIR also writes the
// first pair compared as a_NNNNN.png and b_NNNNN.png, to look at.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "devkit/frame_capture.h"
#include "tools/video_export/media_reader.h"

namespace {
struct FrameDifference {
  int largest = 0;
  long long differing = 0;
  long long beyondOne = 0;
};

FrameDifference compare(const Picture& a, const Picture& b) {
  FrameDifference d;
  const size_t pixels = a.rgba.size() / 4;
  for (size_t i = 0; i < pixels; ++i) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a.rgba[i * 4 + c]) - int(b.rgba[i * 4 + c])));
    d.largest = std::max(d.largest, worst);
    d.differing += worst > 0;
    d.beyondOne += worst > 1;
  }
  return d;
}

bool readFrames(const std::string& path, long long skip, long long count, VideoTrack& track, long long& available) {
  std::string error;
  VideoTrack probe;
  if (!readVideoTrack(path, {}, probe, error)) {
    std::fprintf(stderr, "video_diff: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  available = static_cast<long long>(probe.pts.size()) - skip;
  std::vector<int64_t> wanted;
  for (long long i = 0; i < std::min(count, available); ++i) wanted.push_back(skip + i);
  if (!readVideoTrack(path, wanted, track, error)) {
    std::fprintf(stderr, "video_diff: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  std::string pngDir;
  long long skipA = 0, skipB = 0, count = 1000000;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--skip-a") == 0 && hasValue) {
      skipA = std::atoll(argv[++i]);
    } else if (std::strcmp(argv[i], "--skip-b") == 0 && hasValue) {
      skipB = std::atoll(argv[++i]);
    } else if (std::strcmp(argv[i], "--png") == 0 && hasValue) {
      pngDir = argv[++i];
    } else if (std::strcmp(argv[i], "--frames") == 0 && hasValue) {
      count = std::atoll(argv[++i]);
    } else if (argv[i][0] != '-') {
      files.push_back(argv[i]);
    } else {
      files.clear();
      break;
    }
  }
  if (files.size() != 2 || skipA < 0 || skipB < 0 || count <= 0) {
    std::fprintf(stderr, "usage: video_diff A B [--skip-a N] [--skip-b N] [--frames N] [--png DIR]\n");
    return 2;
  }
  VideoTrack a, b;
  long long inA = 0, inB = 0;
  if (!readFrames(files[0], skipA, count, a, inA) || !readFrames(files[1], skipB, count, b, inB)) return 2;
  if (a.width != b.width || a.height != b.height) {
    std::fprintf(stderr, "video_diff: the pictures differ in size (%dx%d, %dx%d)\n", a.width, a.height, b.width,
                 b.height);
    return 2;
  }
  const long long n = std::min({count, inA, inB});
  if (!pngDir.empty() && n > 0) {
    char name[32];
    std::snprintf(name, sizeof name, "/a_%05lld.png", skipA);
    std::string error;
    bool written = writePng(pngDir + name, a.pictures.at(skipA), &error);
    std::snprintf(name, sizeof name, "/b_%05lld.png", skipB);
    written = written && writePng(pngDir + name, b.pictures.at(skipB), &error);
    if (!written) {
      std::fprintf(stderr, "video_diff: %s\n", error.c_str());
      return 2;
    }
  }
  const double pixels = static_cast<double>(a.width) * a.height;
  long long identical = 0;
  int worst = 0;
  for (long long i = 0; i < n; ++i) {
    FrameDifference d = compare(a.pictures.at(skipA + i), b.pictures.at(skipB + i));
    identical += d.differing == 0;
    worst = std::max(worst, d.largest);
    std::printf("frame %lld/%lld: largest %d/255, %lld pixels differ (%.4f%%), %lld by more than 1\n", skipA + i,
                skipB + i, d.largest, d.differing, 100.0 * d.differing / pixels, d.beyondOne);
  }
  std::printf("%lld of %lld frames identical, largest difference %d/255\n", identical, n, worst);
  return identical == n ? 0 : 1;
}
