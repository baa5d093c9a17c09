// Parsing the frame renderer's command line.
#include "tools/frame_renderer/frame_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "devkit/environment_cache.h"
#include "tools/option_checks.h"

namespace {
// Anything beyond these is a typing error (the show is about 200 beats).
constexpr double kMaxBeat = 10000.0;
constexpr int kMaxSide = 16384;
constexpr double kMaxFps = 1000.0;
constexpr int kMaxSettle = 10000;

// Goes to stderr beside an error message; --help passes stdout instead, since there the text is
// the requested result.
void usage(std::FILE* to = stderr) {
  std::fprintf(to,
               "usage: frame_renderer [options]\n"
               "  --size WxH         picture size (default 1280x720, each side 1 to 16384)\n"
               "  --beats B1,B2,...  stills at these beats (each 0 or more, before the end scene)\n"
               "  --range A:B        every frame from beat A up to (not including) B\n"
               "  --fps F            frame rate of the range and of the settling frames (default 60)\n"
               "  --settle N         frames rendered before each still (default 30)\n"
               "  --out DIR          output folder (default .)\n"
               "  --view V           diagnostic view, 0 (the picture, default) to 9\n"
               "  --data DIR         folder with music.ogg and meshes.dat (default the build's bin)\n"
               "  --profile          print the GPU time of every graph node\n"
               "  --loading-step N   also write the loading screen's frame of step N (1-based)\n"
               "  --cache DIR        environment map cache folder (default the build's environment_cache)\n"
               "  --no-cache         capture the environment maps (neither read nor write the cache)\n"
               "  --warm-up          run the show's warm-up renders while loading (off by default: each\n"
               "                     still and range starts as a fresh start at its beat, so the warm-up\n"
               "                     changes no picture but a range from beat 0, which then shows the\n"
               "                     show's own first frames; with --profile it takes the driver's\n"
               "                     compiles out of the first measured frames)\n"
               "  --no-warm-up       skip them (the default)\n");
}

// The number is how many values the option takes. The parser keeps to the same split: an entry
// with 0 has to be consumed before the loop steps over a value, and an entry with 1 needs a branch
// in the chain after it.
const KnownOption kOptions[] = {{"--size", 1},  {"--beats", 1}, {"--range", 1}, {"--fps", 1},
                                 {"--settle", 1}, {"--out", 1},   {"--view", 1},  {"--loading-step", 1},
                                 {"--data", 1},  {"--profile", 0},
                                 {"--cache", 1}, {"--no-cache", 0}, {"--warm-up", 0}, {"--no-warm-up", 0}};
// The diagnostic views: 0 (the picture) to 9, with the sub-views of 4 and 5
// between whole numbers.
constexpr double kLastView = 9.999;

bool parseBeat(const std::string& text, float& out) { return parseNumberIn(text.c_str(), 0.0, kMaxBeat, out); }

// Splits at the first colon, so "16:32" gives 16 and 32. The end has to be greater than the start:
// "32:32" is refused, as it would hold no frame.
bool parseRange(const char* text, float& start, float& end) {
  const std::string s(text);
  const size_t colon = s.find(':');
  return colon != std::string::npos && parseBeat(s.substr(0, colon), start) && parseBeat(s.substr(colon + 1), end) &&
         end > start;
}

// Appends in the order given and keeps duplicates, so a second --beats adds to the first. For
// "8,16.5" the comma at 1 yields "8", start becomes 2, and the rest, "16.5", ends the loop. The <=
// matters for "8,": start reaches 2, the list's size, and the empty last item still goes to
// parseBeat instead of being dropped silently.
bool parseBeats(const char* text, std::vector<float>& beats) {
  std::string list(text);
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    float beat = 0.0f;
    if (!parseBeat(item, beat)) return false;
    beats.push_back(beat);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return !beats.empty();
}
}  // namespace

// Fills the options as it walks the arguments, so after a false return they may be partly set and
// should not be used.
bool parseFrameOptions(int argc, char** argv, FrameOptions& o) {
  // Both folders are set before the loop so that --data, --cache and --no-cache can override them.
  o.dataDir = SHOW_DATA_DIR;
  o.cacheDir = defaultEnvironmentCacheDir();
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = true;
    // Returns at once, so help needs neither --beats nor --range.
    if (asksForHelp(a)) {
      usage(stdout);
      o.help = true;
      return true;
    }
    if (!checkOptionName("frame_renderer", kOptions, argc, argv, i)) {
      usage();
      return false;
    }
    if (std::strcmp(a, "--profile") == 0) {
      o.profile = true;
      continue;
    }
    // --no-cache, --warm-up and --no-warm-up have no branch below, so they must be taken here:
    // past this line the next argument counts as a value.
    if (takeLoadFlag(a, o.cacheDir, o.warmUp)) continue;
    // Steps over the value already held in v, which the branches use without a null test.
    ++i;
    if (std::strcmp(a, "--size") == 0) {
      ok = parseSizeIn(v, kMaxSide, o.width, o.height);
    } else if (std::strcmp(a, "--beats") == 0) {
      ok = parseBeats(v, o.beats);
    } else if (std::strcmp(a, "--range") == 0) {
      o.range = true;
      ok = parseRange(v, o.rangeStart, o.rangeEnd);
    } else if (std::strcmp(a, "--fps") == 0) {
      // The lower limit keeps the rate above zero, because the renderer divides by it to get the
      // beats per frame.
      ok = parseNumberIn(v, 0.001, kMaxFps, o.fps);
    } else if (std::strcmp(a, "--settle") == 0) {
      ok = parseIntegerIn(v, 0, kMaxSettle, o.settle);
    } else if (std::strcmp(a, "--out") == 0) {
      o.outputDir = v;
    } else if (std::strcmp(a, "--view") == 0) {
      ok = parseNumberIn(v, 0.0, kLastView, o.view);
    } else if (std::strcmp(a, "--loading-step") == 0) {
      // Zero is refused because it stands for no loading picture; main compares the step with the
      // real total later.
      ok = parseIntegerIn(v, 1, 1000, o.loadingStep);
    } else if (std::strcmp(a, "--data") == 0) {
      o.dataDir = v;
    } else if (std::strcmp(a, "--cache") == 0) {
      o.cacheDir = v;
    } else {
      std::fprintf(stderr, "frame_renderer: unknown option %s\n", a);
      usage();
      return false;
    }
    if (!ok) {
      std::fprintf(stderr, "frame_renderer: bad value for %s: %s (a finite number in range is needed)\n", a, v);
      usage();
      return false;
    }
  }
  // Checked after the loop because options come in any order. Both may be given, and
  // --loading-step alone is not enough.
  if (o.beats.empty() && !o.range) {
    std::fprintf(stderr, "frame_renderer: give --beats or --range\n");
    usage();
    return false;
  }
  return true;
}
