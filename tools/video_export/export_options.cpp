// Parsing the video export's command line.
#include "tools/video_export/export_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "devkit/environment_cache.h"
#include "tools/option_checks.h"

namespace {
// A beat of the show: finite, from 0 to a few times the show's length (more
// is a typing error, and a huge or infinite one has no frame number).
constexpr double kLatestBeat = 1000.0;
bool parseBeat(const char* text, double& out) { return parseNumberIn(text, 0.0, kLatestBeat, out); }

// The whole text has to be a number: strtoll leaves end at text when it finds no digits, and the
// test of *end refuses a tail, so "12" passes and "12x" fails. A number too large for long long
// comes back clamped to its limit, so the range is for the caller to check.
bool parseInt(const char* text, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text, &end, 10);
  return end != text && *end == '\0';
}

// Splits at the first separator, so "1920x1080" gives "1920" and "1080". A further separator stays
// in b, for the number parser to refuse, and an empty half such as "8:" fails here.
bool parsePair(const char* text, char separator, std::string& a, std::string& b) {
  const char* at = std::strchr(text, separator);
  if (!at) return false;
  a.assign(text, at);
  b.assign(at + 1);
  return !a.empty() && !b.empty();
}

// The number beside each name is 1 for an option followed by a value and 0 for a flag. A name
// added here also needs its own branch in parseExportOptions: without one, an option with a value
// ends in the final else and the parse fails.
const KnownOption kOptions[] = {
    {"--out", 1},    {"--size", 1},  {"--fps", 1},        {"--range", 1},      {"--codec", 1},     {"--crf", 1},
    {"--preset", 1}, {"--jobs", 1},  {"--poster", 1},     {"--poster-out", 1}, {"--sheet", 1},     {"--data", 1},
    {"--chunk", 1},  {"--report-fd", 1}, {"--no-sheet", 0}, {"--sheet-only", 0}, {"--quiet", 0},
    {"--cache", 1},  {"--no-cache", 0}, {"--lead-in", 1}, {"--warm-up", 0}, {"--no-warm-up", 0}};

// The size test comes first because text.size() - n would wrap around for a text shorter than the
// tail. The comparison is case-sensitive, so ".MP4" does not count as ".mp4".
bool endsWith(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// Only the last extension is dropped: "out/show.v2.mp4" with "_sheet.png" gives
// "out/show.v2_sheet.png". A bare file name has an empty parent path, and the result stays
// relative to the working directory.
std::string besideOutput(const std::string& output, const char* tail) {
  std::filesystem::path p(output);
  return (p.parent_path() / (p.stem().string() + tail)).string();
}
}  // namespace

// The defaults in this text are typed by hand and have to be changed together with the initial
// values in ExportOptions and kDefaultLeadInFrames.
void printExportUsage(std::FILE* to) {
  std::fprintf(to,
               "usage: video_export --out FILE [options]\n"
               "  --out FILE        the video: .mp4 (H.264 and AAC) or .mkv (with --codec ffv1)\n"
               "  --size WxH        picture size (default 1920x1080; even numbers for H.264)\n"
               "  --fps F           whole frames per second (default 60)\n"
               "  --range A:B       beats A up to (not including) B (default the whole show)\n"
               "  --codec C         h264 (default) or ffv1 (lossless, Matroska)\n"
               "  --crf Q           H.264 quality, lower is better (default 16)\n"
               "  --preset P        x264 preset (default slow)\n"
               "  --jobs N          render N chunks in N processes and join them (default 1; each chunk\n"
               "                    after the first also renders its lead-in, so more jobs pay for long\n"
               "                    exports: on llvmpipe 48 beats took 130 s with 1 job, 82 s with 4)\n"
               "  --lead-in F       frames each chunk after the first renders before it and drops, so\n"
               "                    the temporal passes settle (default 144: its first frame is then\n"
               "                    within 3/255 of one process's; after 16 frames up to 52/255 off)\n"
               "  --poster BEAT     also write the frame nearest BEAT as a PNG\n"
               "  --poster-out FILE where the poster goes (default beside the video, _poster.png)\n"
               "  --sheet FILE      where the contact sheet goes (default beside the video, _sheet.png)\n"
               "  --no-sheet        no contact sheet\n"
               "  --sheet-only      only the contact sheet of an existing --out file (give its --range start)\n"
               "  --data DIR        folder with music.ogg and meshes.dat (default the build's bin)\n"
               "  --cache DIR       environment map cache folder (default the build's environment_cache)\n"
               "  --no-cache        capture the environment maps (neither read nor write the cache)\n"
               "  --warm-up         run the show's warm-up renders while loading (off by default: an\n"
               "                    export starts as a fresh start at its first beat, so the warm-up\n"
               "                    changes no frame but those of an export from beat 0, whose first\n"
               "                    beat then blends the warm-up's last picture in as the show does)\n"
               "  --no-warm-up      skip them (the default; most of a cached load)\n"
               "  --quiet           no progress bar\n");
}

// One pass over argv fills o, and a repeated option overwrites the earlier value. Checks that need
// several options at once wait until after the loop, since the options may come in any order. On
// false, o may be partly filled.
bool parseExportOptions(int argc, char** argv, ExportOptions& o) {
  // ExportOptions leaves both folders empty, and an empty cacheDir means no cache, so the build's
  // defaults are set before any option can replace them.
  o.dataDir = SHOW_DATA_DIR;
  o.cacheDir = defaultEnvironmentCacheDir();
  // The default paths derive from --out, which may come after --poster-out or --sheet, so the loop
  // only notes what was given.
  bool posterPathGiven = false, sheetPathGiven = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // Help ends the parse with true before any later check, so o.output may still be empty: the
    // caller has to look at o.help before it exports.
    if (asksForHelp(a)) {
      printExportUsage(stdout);
      o.help = true;
      return true;
    }
    // The read of argv[++i] below has no bound check of its own, so an option whose value is left
    // out has to be refused here.
    if (!checkOptionName("video_export", kOptions, argc, argv, i)) {
      printExportUsage();
      return false;
    }
    if (std::strcmp(a, "--no-sheet") == 0) {
      o.sheet = false;
      continue;
    }
    if (std::strcmp(a, "--sheet-only") == 0) {
      o.sheetOnly = true;
      continue;
    }
    if (std::strcmp(a, "--quiet") == 0) {
      o.quiet = true;
      continue;
    }
    // Flags have to be dealt with before the next line, which would otherwise swallow the
    // following argument as their value.
    if (takeLoadFlag(a, o.cacheDir, o.warmUp)) continue;
    const char* v = argv[++i];
    bool ok = true;
    long long n = 0;
    double x = 0.0;
    std::string first, second;
    if (std::strcmp(a, "--out") == 0) {
      o.output = v;
    } else if (std::strcmp(a, "--size") == 0) {
      // n serves both halves, so the width is stored before the second parse overwrites it: for
      // 1280x720 it holds 1280, then 720.
      ok = parsePair(v, 'x', first, second) && parseInt(first.c_str(), n) && n > 0 && n <= 16384;
      o.width = static_cast<int>(n);
      ok = ok && parseInt(second.c_str(), n) && n > 0 && n <= 16384;
      o.height = static_cast<int>(n);
    } else if (std::strcmp(a, "--fps") == 0) {
      ok = parseInt(v, n) && n > 0 && n <= 1000;
      o.fps = static_cast<int>(n);
    } else if (std::strcmp(a, "--range") == 0) {
      o.range = true;
      // An empty or backward range is refused: 8:12 passes, 8:8 and 12:8 do not. frameCount would
      // give such a span no frames.
      ok = parsePair(v, ':', first, second) && parseBeat(first.c_str(), o.rangeStart) &&
           parseBeat(second.c_str(), o.rangeEnd) && o.rangeEnd > o.rangeStart;
    } else if (std::strcmp(a, "--codec") == 0) {
      ok = std::strcmp(v, "h264") == 0 || std::strcmp(v, "ffv1") == 0;
      o.codec = std::strcmp(v, "ffv1") == 0 ? VideoCodec::Ffv1 : VideoCodec::H264;
    } else if (std::strcmp(a, "--crf") == 0) {
      // x264's scale for 8-bit video runs from 0 (lossless) to 51 (worst).
      ok = parseInt(v, n) && n >= 0 && n <= 51;
      o.crf = static_cast<int>(n);
    } else if (std::strcmp(a, "--preset") == 0) {
      o.preset = v;
    } else if (std::strcmp(a, "--jobs") == 0) {
      ok = parseInt(v, n) && n >= 1 && n <= 64;
      o.jobs = static_cast<int>(n);
    } else if (std::strcmp(a, "--lead-in") == 0) {
      // 0 is allowed and means no lead-in; splitIntoChunks shortens a value that would reach
      // before beat 0.
      ok = parseInt(v, n) && n >= 0 && n <= 100000;
      o.leadIn = static_cast<int>(n);
    } else if (std::strcmp(a, "--poster") == 0) {
      o.poster = true;
      ok = parseBeat(v, x);
      o.posterBeat = x;
    } else if (std::strcmp(a, "--poster-out") == 0) {
      o.posterPath = v;
      posterPathGiven = true;
    } else if (std::strcmp(a, "--sheet") == 0) {
      o.sheetPath = v;
      sheetPathGiven = true;
    } else if (std::strcmp(a, "--data") == 0) {
      o.dataDir = v;
    } else if (std::strcmp(a, "--cache") == 0) {
      o.cacheDir = v;
    } else if (std::strcmp(a, "--chunk") == 0) {
      // K:N, the K-th (0-based) of N chunks
      o.chunk = std::sscanf(v, "%d:%d", &o.chunkIndex, &o.chunkCount) == 2;
      // chunkArguments writes this pair as index:jobs, so 4 jobs run from 0:4 to 3:4, and 4:4 is
      // refused.
      ok = o.chunk && o.chunkCount >= 1 && o.chunkIndex >= 0 && o.chunkIndex < o.chunkCount;
    } else if (std::strcmp(a, "--report-fd") == 0) {
      // In a parallel export this is the write end of the pipe opened by startWorker, which the
      // chunk process inherits.
      ok = parseInt(v, n) && n >= 0;
      o.reportFd = static_cast<int>(n);
    } else {
      return false;  // checkOptionName knows every name handled above
    }
    if (!ok) {
      std::fprintf(stderr, "video_export: bad value for %s: %s\n", a, v);
      printExportUsage();
      return false;
    }
  }
  if (o.output.empty()) {
    std::fprintf(stderr, "video_export: give --out FILE\n");
    printExportUsage();
    return false;
  }
  // 4:2:0 keeps one colour sample for each 2x2 block of pixels, so 1921x1080 is refused. FFV1 is
  // not held to this here.
  if (o.codec == VideoCodec::H264 && (o.width % 2 != 0 || o.height % 2 != 0)) {
    std::fprintf(stderr, "video_export: H.264 in 4:2:0 needs an even width and height\n");
    return false;
  }
  // The kinds of output: H.264 in MP4, FFV1 in Matroska; other names
  // would be written as MP4 under a name that says otherwise.
  if (!endsWith(o.output, ".mp4") && !endsWith(o.output, ".mkv")) {
    std::fprintf(stderr, "video_export: %s: name the video .mp4 (H.264) or .mkv (FFV1)\n", o.output.c_str());
    return false;
  }
  if (o.codec == VideoCodec::Ffv1 && std::strcmp(containerForPath(o.output), "mp4") == 0) {
    std::fprintf(stderr, "video_export: FFV1 goes into Matroska: name the file .mkv\n");
    return false;
  }
  // With the two checks before it, this leaves just two pairs: H.264 in .mp4 and FFV1 in .mkv.
  if (o.codec == VideoCodec::H264 && endsWith(o.output, ".mkv")) {
    std::fprintf(stderr, "video_export: H.264 with AAC goes into MP4: name the file .mp4, or give --codec ffv1\n");
    return false;
  }
  // The output name is final by now. Both paths are filled in even without --poster or with
  // --no-sheet.
  if (!posterPathGiven) o.posterPath = besideOutput(o.output, "_poster.png");
  if (!sheetPathGiven) o.sheetPath = besideOutput(o.output, "_sheet.png");
  return true;
}
