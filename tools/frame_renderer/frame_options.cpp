// Parsing the frame renderer's command line.
#include "tools/frame_renderer/frame_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
void usage() {
  std::fprintf(stderr,
               "usage: frame_renderer [options]\n"
               "  --size WxH         picture size (default 1280x720)\n"
               "  --beats B1,B2,...  stills at these beats\n"
               "  --range A:B        every frame from beat A up to (not including) B\n"
               "  --fps F            frame rate of the range and of the settling frames (default 60)\n"
               "  --settle N         frames rendered before each still (default 30)\n"
               "  --out DIR          output folder (default .)\n"
               "  --view V           diagnostic view selector (default 0, the picture)\n"
               "  --data DIR         folder with music.ogg and meshes.dat (default the build's bin)\n"
               "  --profile          print the GPU time of every graph node\n"
               "  --loading-step N   also write the loading screen's frame of step N (1-based)\n");
}

bool parseFloat(const char* text, float& out) {
  char* end = nullptr;
  out = std::strtof(text, &end);
  return end != text && *end == '\0';
}

bool parseBeats(const char* text, std::vector<float>& beats) {
  std::string list(text);
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    float beat = 0.0f;
    if (!parseFloat(item.c_str(), beat) || beat < 0.0f) return false;
    beats.push_back(beat);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return !beats.empty();
}
}  // namespace

bool parseFrameOptions(int argc, char** argv, FrameOptions& o) {
  o.dataDir = SHOW_DATA_DIR;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = true;
    if (std::strcmp(a, "--profile") == 0) {
      o.profile = true;
      continue;
    }
    if (!v) {
      usage();
      return false;
    }
    ++i;
    if (std::strcmp(a, "--size") == 0) {
      ok = std::sscanf(v, "%dx%d", &o.width, &o.height) == 2 && o.width > 0 && o.height > 0;
    } else if (std::strcmp(a, "--beats") == 0) {
      ok = parseBeats(v, o.beats);
    } else if (std::strcmp(a, "--range") == 0) {
      o.range = true;
      ok = std::sscanf(v, "%f:%f", &o.rangeStart, &o.rangeEnd) == 2 && o.rangeStart >= 0.0f &&
           o.rangeEnd > o.rangeStart;
    } else if (std::strcmp(a, "--fps") == 0) {
      ok = parseFloat(v, o.fps) && o.fps > 0.0f;
    } else if (std::strcmp(a, "--settle") == 0) {
      o.settle = std::atoi(v);
      ok = o.settle >= 0;
    } else if (std::strcmp(a, "--out") == 0) {
      o.outputDir = v;
    } else if (std::strcmp(a, "--view") == 0) {
      ok = parseFloat(v, o.view);
    } else if (std::strcmp(a, "--loading-step") == 0) {
      o.loadingStep = std::atoi(v);
      ok = o.loadingStep > 0;
    } else if (std::strcmp(a, "--data") == 0) {
      o.dataDir = v;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "frame_renderer: bad argument %s %s\n", a, v);
      usage();
      return false;
    }
  }
  if (o.beats.empty() && !o.range) {
    std::fprintf(stderr, "frame_renderer: give --beats or --range\n");
    usage();
    return false;
  }
  return true;
}
