// The studio's memory over a long session: starts the studio headless on a
// copy of data/, plays the show (in a loop over its whole length) for the
// given minutes with the chosen work mixed in, and prints the resident set
// size after the start and every minute, then the growth. Not a test: the
// figures are for reading.
//   studio_memory [--minutes M] [--size WxH] [--edit-every S] [--capture-every S]
//                 [--scale-every S] [--image-every S] [--fps SECONDS]
// --edit-every: a project save (a value toggled) every S seconds;
// --capture-every: the environment maps captured again every S seconds;
// --image-every: the card images' source saved again every S seconds (the
// layers made again in-process);
// --scale-every: the preview scale cycled (1, 1/2, 1/4) every S seconds.
// --fps: instead, frames per second while playing at each preview scale,
// over SECONDS each (the window's panels included).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "studio/studio.h"

namespace fs = std::filesystem;

namespace {
double residentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0.0;
}

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeByRename(const fs::path& path, const std::string& text) {
  const fs::path temporary = path.string() + ".tmp~";
  std::ofstream(temporary, std::ios::binary) << text;
  fs::rename(temporary, path);
}
}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  double minutes = 30.0, editEvery = 0.0, captureEvery = 0.0, scaleEvery = 0.0, fpsSeconds = 0.0, imageEvery = 0.0;
  StudioOptions options;
  options.width = 640;
  options.height = 360;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!std::strcmp(a, "--minutes") && v) {
      minutes = std::atof(v), ++i;
    } else if (!std::strcmp(a, "--edit-every") && v) {
      editEvery = std::atof(v), ++i;
    } else if (!std::strcmp(a, "--capture-every") && v) {
      captureEvery = std::atof(v), ++i;
    } else if (!std::strcmp(a, "--image-every") && v) {
      imageEvery = std::atof(v), ++i;
    } else if (!std::strcmp(a, "--fps") && v) {
      fpsSeconds = std::atof(v), ++i;
    } else if (!std::strcmp(a, "--scale-every") && v) {
      scaleEvery = std::atof(v), ++i;
    } else if (!std::strcmp(a, "--size") && v && std::sscanf(v, "%dx%d", &options.width, &options.height) == 2) {
      ++i;
    } else {
      std::fprintf(stderr,
                   "usage: studio_memory [--minutes M] [--size WxH] [--edit-every S] [--capture-every S]"
                   " [--scale-every S] [--image-every S] [--fps SECONDS]\n");
      return 2;
    }
  }
  char name[] = "/tmp/studio_memory_XXXXXX";
  const fs::path data = fs::path(mkdtemp(name));
  for (const char* sub : {"shaders", "project", "images"}) fs::copy(fs::path(STUDIO_SOURCE_DATA_DIR) / sub, data / sub);
  options.dataDir = data.string();
  options.binDir = SHOW_DATA_DIR;
  options.outputDir = data.string();
  options.cacheDir = STUDIO_CACHE_DIR;
  options.windowWidth = options.width + 380;
  options.windowHeight = options.height + 300;
  Studio studio;
  if (!studio.start(options)) return 1;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point begin = Clock::now();
  auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - begin).count(); };
  // The start's own capture (maps not in the cache) first.
  while (studio.capturing() || studio.environmentStale()) {
    studio.frame(0.0);
    studio.present();
  }
  const double start = residentMegabytes();
  std::printf("studio_memory: %dx%d, RSS after start %.0f MB\n", options.width, options.height, start);
  studio.transport().setPlaying(true);
  if (fpsSeconds > 0.0) {
    studio.transport().seek(60.0f);
    for (int32_t scale : {1, 2, 4}) {
      studio.setPreviewScale(scale);
      for (int i = 0; i < 3; ++i) studio.frame(0.0), studio.present();  // resized targets settle
      const Clock::time_point t0 = Clock::now();
      int64_t n = 0;
      Clock::time_point last = t0;
      while (std::chrono::duration<double>(Clock::now() - t0).count() < fpsSeconds) {
        const Clock::time_point t = Clock::now();
        studio.frame(std::chrono::duration<double>(t - last).count());
        studio.present();
        last = t;
        ++n;
      }
      const double s = std::chrono::duration<double>(Clock::now() - t0).count();
      std::printf("studio_memory: preview 1/%d (%dx%d): %.2f frames per second (%lld frames in %.1f s)\n", scale,
                  options.width / scale, options.height / scale, static_cast<double>(n) / s, static_cast<long long>(n), s);
    }
    std::error_code error;
    fs::remove_all(data, error);
    return 0;
  }
  const fs::path show = data / "project/10_show.txt";
  const std::string showText = readAll(show);
  const std::string from = "grain.strength            @0 0.35", to = "grain.strength            @0 0.36";
  const std::string edited = showText.find(from) != std::string::npos
                                 ? std::string(showText).replace(showText.find(from), from.size(), to)
                                 : showText;
  const fs::path cards = data / "images/cards.txt";
  const std::string cardsText = readAll(cards);
  double nextImage = imageEvery;
  double nextEdit = editEvery, nextCapture = captureEvery, nextScale = scaleEvery, nextPrint = 60.0;
  int64_t frames = 0, edits = 0, captures = 0;
  int32_t scale = 1;
  Clock::time_point last = Clock::now();
  const Clock::time_point playBegin = Clock::now();
  const double playSeconds = minutes * 60.0;
  for (;;) {
    const double now = std::chrono::duration<double>(Clock::now() - playBegin).count();
    if (now >= playSeconds) break;
    if (studio.transport().beat() >= studio.transport().end() - 0.01f) studio.transport().home();
    if (editEvery > 0.0 && now >= nextEdit) {
      writeByRename(show, edits % 2 ? showText : edited);
      ++edits;
      nextEdit += editEvery;
    }
    if (imageEvery > 0.0 && now >= nextImage) {
      writeByRename(cards, cardsText);
      nextImage += imageEvery;
    }
    if (captureEvery > 0.0 && now >= nextCapture && !studio.capturing()) {
      studio.key('e');
      ++captures;
      nextCapture += captureEvery;
    }
    if (scaleEvery > 0.0 && now >= nextScale) {
      scale = scale == 4 ? 1 : scale * 2;
      studio.setPreviewScale(scale);
      nextScale += scaleEvery;
    }
    const Clock::time_point t = Clock::now();
    studio.frame(std::chrono::duration<double>(t - last).count());
    studio.present();
    last = t;
    ++frames;
    if (now >= nextPrint) {
      std::printf("studio_memory: %5.1f min  RSS %.0f MB  (%lld frames, %lld edits, %lld captures)\n", now / 60.0,
                  residentMegabytes(), static_cast<long long>(frames), static_cast<long long>(edits),
                  static_cast<long long>(captures));
      nextPrint += 60.0;
    }
  }
  const double end = residentMegabytes();
  std::printf("studio_memory: after %.1f min of play: RSS %.0f MB (%+.0f MB), %lld frames, %lld edits, %lld captures\n",
              minutes, end, end - start, static_cast<long long>(frames), static_cast<long long>(edits),
              static_cast<long long>(captures));
  std::error_code error;
  fs::remove_all(data, error);
  (void)seconds;
  return 0;
}
