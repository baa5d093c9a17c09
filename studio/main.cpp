// luminal-studio: the show's engine in a resizable window with a transport,
// a timeline strip, hot reload and an overlay (keys in README.md).
//   luminal-studio [--data DIR] [--bin DIR] [--size WxH] [--out DIR]
//                  [--cache DIR | --no-cache] [--poll] [--beat B] [--play] [--print-frames]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/project_reader.h"
#include "app/run_demo.h"
#include "devkit/environment_cache.h"
#include "seam/window.h"
#include "studio/studio.h"
#include "tools/option_checks.h"

namespace {
const KnownOption kOptions[] = {{"--data", 1},     {"--bin", 1},  {"--out", 1},  {"--cache", 1}, {"--no-cache", 0},
                                 {"--size", 1},     {"--poll", 0}, {"--beat", 1}, {"--play", 0},
                                 {"--print-frames", 0}};

bool parseSize(const char* text, int32_t& w, int32_t& h) {
  return parseSizeIn(text, 8192, w, h) && w >= 16 && h >= 16;
}

int badValue(const char* option, const char* value, const char* needed) {
  std::fprintf(stderr, "luminal-studio: bad value for %s: %s (%s)\n", option, value, needed);
  return 2;
}

int usage(std::FILE* to = stderr, int code = 2) {
  std::fprintf(to,
               "usage: luminal-studio [--data DIR] [--bin DIR] [--size WxH] [--out DIR] [--cache DIR | --no-cache]"
               " [--poll] [--beat B] [--play] [--print-frames]\n");
  return code;
}
}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  platformSetProgramName("luminal-studio");
  StudioOptions options;
  options.dataDir = STUDIO_SOURCE_DATA_DIR;
  options.binDir = SHOW_DATA_DIR;
  options.cacheDir = defaultEnvironmentCacheDir();
  options.videoExporter = STUDIO_VIDEO_EXPORT;
  float beat = 0.0f;
  bool play = false;
  // A line after every frame, for scripts that drive the window: they wait
  // for frames instead of guessing how long one takes.
  bool printFrames = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (asksForHelp(a)) return usage(stdout, 0);
    if (!checkOptionName("luminal-studio", kOptions, argc, argv, i)) return usage();
    if (!std::strcmp(a, "--data") && hasValue) {
      options.dataDir = argv[++i];
    } else if (!std::strcmp(a, "--bin") && hasValue) {
      options.binDir = argv[++i];
    } else if (!std::strcmp(a, "--out") && hasValue) {
      options.outputDir = argv[++i];
    } else if (!std::strcmp(a, "--cache") && hasValue) {
      options.cacheDir = argv[++i];
    } else if (!std::strcmp(a, "--no-cache")) {
      options.cacheDir.clear();
    } else if (!std::strcmp(a, "--size") && hasValue) {
      if (!parseSize(argv[i + 1], options.width, options.height)) {
        return badValue(a, argv[i + 1], "WxH, each side 16 to 8192");
      }
      ++i;
    } else if (!std::strcmp(a, "--poll")) {
      options.pollFiles = true;
    } else if (!std::strcmp(a, "--beat") && hasValue) {
      // From the start up to the end scene's start, where the transport stops.
      const float showEnd = endSceneStart(embeddedProject());
      if (!parseNumberIn(argv[i + 1], 0.0, showEnd >= 0.0f ? showEnd : 1e6, beat)) {
        return badValue(a, argv[i + 1], "a beat from 0 to the end scene's start");
      }
      ++i;
    } else if (!std::strcmp(a, "--play")) {
      play = true;
    } else if (!std::strcmp(a, "--print-frames")) {
      printFrames = true;
    } else {
      return usage();
    }
  }
  // Room for the inspector beside the picture and the strip below it.
  options.windowWidth = std::clamp(options.width + 380, 1000, 1700);
  options.windowHeight = std::clamp(options.height + 300, 640, 1050);

  Studio studio;
  if (!studio.start(options)) return 1;
  studio.transport().seek(beat);
  studio.transport().setPlaying(play);
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  bool first = true;
  int64_t frames = 0;
  for (bool running = true; running;) {
    for (const PlatformEvent& e : studio.takeHeldEvents()) running = running && studio.handleEvent(e);
    for (PlatformEvent e = platformTakeEvent(); e.kind != PlatformEvent::None; e = platformTakeEvent())
      running = running && studio.handleEvent(e);
    if (!running) break;
    const Clock::time_point now = Clock::now();
    studio.frame(std::chrono::duration<double>(now - last).count());
    last = now;
    studio.present();
    if (first) {
      std::printf("luminal-studio: first picture %.2f s after start\n",
                  studio.startSeconds() + std::chrono::duration<double>(Clock::now() - now).count());
      first = false;
    }
    ++frames;
    if (printFrames) std::printf("luminal-studio: frame %lld\n", static_cast<long long>(frames));
  }
  studio.finish();
  stopShowClock();
  platformExit(0);
}
