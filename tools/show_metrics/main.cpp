// show_metrics: per-scene figures of a folder of frame PNGs written by the
// frame renderer (one per beat or per frame): mean luma, the share of frames
// in which the craft covers more than 2% of the picture, the largest change
// at the hit beats against the median change, and the longest static stretch.
// Then the show-wide checks (show_checks.h): each place's share of the show
// and its grey veil, the kick response of the driving sections, the dark
// two-beat windows and the five weakest moments.
//
//   show_metrics FRAMES [--craft VIEW2 VIEW3] [options]
//   show_metrics --kick-beats     the beats to render for the kick response
//
// FRAMES holds the pictures; VIEW2 and VIEW3 (optional) hold the same frames
// rendered with --view 2 and --view 3, which differ only on the craft.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tools/option_checks.h"
#include "tools/show_metrics/frame_folder.h"
#include "tools/show_metrics/frame_metrics.h"
#include "tools/show_metrics/scene_table.h"
#include "tools/show_metrics/show_checks.h"

namespace {
// Reads the command line into Options, then either prints the beats to render for the kick
// response and stops, or measures a folder of pictures. For a measuring run, main reads the scene
// table and the place markers first, then takes the frames in the order listFrames gives and boils
// each down to a FrameSummary. The change in a summary compares block means with those of the
// frame before, so the loop depends on beat order. The finished summaries go to measureScenes for
// the table and to printShowChecks for the show-wide part. Bad arguments end with status 2, bad
// input files or folders with 1.
struct Options {
  std::string frames;
  std::string craftA, craftB;
  std::string scenes = SHOW_SCENES_FILE;
  std::string project = SHOW_PROJECT_FOLDER;
  bool kickBeats = false;
  RangeTiming timing;
  MetricOptions metrics;
  bool hitsGiven = false;
  bool perFrame = false;
};

void usage(std::FILE* to = stderr) {
  std::fprintf(to,
               "usage: show_metrics FRAMES [options]\n"
               "  --craft V2 V3           folders with the same frames at --view 2 and --view 3 (craft share)\n"
               "  --scenes FILE           scene source (default %s)\n"
               "  --project DIR           project source with the \"# place NAME START END\" markers (default %s)\n"
               "  --kick-beats            print the beats the kick response reads (for frame_renderer --beats) and stop\n"
               "  --hits B1,B2,...        hit beats (default every downbeat 1, 5, 9, ...)\n"
               "  --range-start B         start beat of frame_NNNNN.png names (with --fps)\n"
               "  --fps F                 frame rate of those frames (default 60)\n"
               "  --max-gap G             frames further apart in beats are not compared (default 1)\n"
               "  --hit-window W          a hit counts the frames in [hit, hit + W) (default 0.5)\n"
               "  --static-threshold T    mean |change| of 255 (on 8x8 block means) below which a frame is static (default 3)\n"
               "  --craft-threshold N     channel difference that marks a craft pixel (default 24)\n"
               "  --per-frame             also print one line per frame\n",
               SHOW_SCENES_FILE, SHOW_PROJECT_FOLDER);
}

// Beats and beat lengths: finite, and at most a few times the show's length.
constexpr double kLatestBeat = 1000.0;

// Clears the list first, so a repeated --hits replaces the earlier one. One bad item refuses the
// whole text, and the items before it stay in out.
bool parseList(const char* text, std::vector<double>& out) {
  out.clear();
  const std::string s(text);
  size_t start = 0;
  for (;;) {
    const size_t comma = s.find(',', start);
    double v;
    // At the last item comma is npos; the count is then far too large and substr cuts it at the
    // end of the text. For "1,5" the first round takes 1 character from 0, the second everything
    // from 2.
    if (!parseNumberIn(s.substr(start, comma - start).c_str(), 0.0, kLatestBeat, v)) return false;
    out.push_back(v);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// The number beside each name is how many values its branch in parseOptions takes, so a new option
// needs both an entry here and a branch there.
const KnownOption kOptions[] = {{"--per-frame", 0},       {"--craft", 2},         {"--scenes", 1},
                                 {"--hits", 1},            {"--range-start", 1},   {"--fps", 1},
                                 {"--max-gap", 1},         {"--hit-window", 1},    {"--static-threshold", 1},
                                 {"--craft-threshold", 1}, {"--kick-beats", 0},        {"--project", 1}};

bool parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (a[0] == '-' && !checkOptionName("show_metrics", kOptions, argc, argv, i)) return false;
    // Tells whether count more arguments follow. An option that lacks its values fails this test,
    // falls through to the last branch and is refused, so argv is not read past its end.
    auto next = [&](int count) { return i + count < argc; };
    bool ok = true;
    if (std::strcmp(a, "--per-frame") == 0) {
      o.perFrame = true;
    } else if (std::strcmp(a, "--craft") == 0 && next(2)) {
      o.craftA = argv[++i];
      o.craftB = argv[++i];
    } else if (std::strcmp(a, "--kick-beats") == 0) {
      o.kickBeats = true;
    } else if (std::strcmp(a, "--project") == 0 && next(1)) {
      o.project = argv[++i];
    } else if (std::strcmp(a, "--scenes") == 0 && next(1)) {
      o.scenes = argv[++i];
    } else if (std::strcmp(a, "--hits") == 0 && next(1)) {
      ok = parseList(argv[++i], o.metrics.hits);
      // Keeps main from replacing the given hits with the downbeats.
      o.hitsGiven = true;
    } else if (std::strcmp(a, "--range-start") == 0 && next(1)) {
      ok = parseNumberIn(argv[++i], 0.0, kLatestBeat, o.timing.startBeat);
      // Only --range-start makes frame_NNNNN names usable; --fps alone changes the rate but leaves
      // known false.
      o.timing.known = true;
    } else if (std::strcmp(a, "--fps") == 0 && next(1)) {
      ok = parseNumberIn(argv[++i], 0.001, 1000.0, o.timing.fps);
    } else if (std::strcmp(a, "--max-gap") == 0 && next(1)) {
      ok = parseNumberIn(argv[++i], 0.0, kLatestBeat, o.metrics.maxGap);
    } else if (std::strcmp(a, "--hit-window") == 0 && next(1)) {
      ok = parseNumberIn(argv[++i], 0.0, kLatestBeat, o.metrics.hitWindow);
    } else if (std::strcmp(a, "--static-threshold") == 0 && next(1)) {
      ok = parseNumberIn(argv[++i], 0.0, 255.0, o.metrics.staticThreshold);
    } else if (std::strcmp(a, "--craft-threshold") == 0 && next(1)) {
      ok = parseIntegerIn(argv[++i], 0, 255, o.metrics.craftThreshold);
    } else if (a[0] != '-' && o.frames.empty()) {
      o.frames = a;
    } else {
      ok = false;
    }
    if (!ok) {
      // Compares pointers, not text: a branch that took a value has moved i on, so argv[i] is no
      // longer a. For "--fps x" a is still "--fps" and argv[i] is "x", and both are printed.
      if (i > 0 && argv[i] != a) {
        std::fprintf(stderr, "show_metrics: bad value for %s: %s\n", a, argv[i]);
      } else {
        std::fprintf(stderr, "show_metrics: bad argument %s\n", a);
      }
      return false;
    }
  }
  // --kick-beats needs no picture folder; every other run does.
  return o.kickBeats || !o.frames.empty();
}

std::string path(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

// The craft share of one frame from its two diagnostic renders; -1 when
// either is missing.
double craftShareOf(const Options& o, const std::string& name, std::string& error, bool& failed) {
  // Testing one folder is enough, since --craft sets both together.
  if (o.craftA.empty()) return -1;
  const std::string a = path(o.craftA, name), b = path(o.craftB, name);
  // A frame without both views counts as not measured rather than as an error, so the craft
  // renders may cover just part of the show.
  if (!std::filesystem::exists(a) || !std::filesystem::exists(b)) return -1;
  Frame viewA, viewB;
  if (!loadFrame(a, viewA, error) || !loadFrame(b, viewB, error)) {
    // The -1 alone would read as "not measured"; failed is what makes main stop and print the
    // error.
    failed = true;
    return -1;
  }
  double share = craftShare(viewA, viewB, o.metrics.craftThreshold);
  if (share < 0.0) {
    error = "the two views of " + name + " differ in size";
    failed = true;
  }
  return share;
}

// Each optional cell starts as "-" and is overwritten only when its figure was measured, which the
// -1 defaults of SceneMetrics tell apart from a real 0.
void printRow(const SceneMetrics& m) {
  char craft[32] = "-", hit[48] = "-", medianText[16] = "-", ratio[16] = "-";
  // The percentage is of the measured frames, not of all frames in the scene: 3 covering frames of
  // 12 measured print 25.0% of 12.
  if (m.craftMeasured > 0)
    std::snprintf(craft, sizeof craft, "%5.1f%% of %d", 100.0 * m.craftCovering / m.craftMeasured, m.craftMeasured);
  if (m.maxHitChange >= 0.0) std::snprintf(hit, sizeof hit, "%6.2f at %g", m.maxHitChange, m.maxHitBeat);
  if (m.medianChange >= 0.0) std::snprintf(medianText, sizeof medianText, "%6.2f", m.medianChange);
  // A median of 0, as in a scene that mostly stands still, would divide by zero, so the ratio
  // stays "-". A hit change of 12 against a median of 3 prints 4.0x.
  if (m.maxHitChange >= 0.0 && m.medianChange > 0.0)
    std::snprintf(ratio, sizeof ratio, "%5.1fx", m.maxHitChange / m.medianChange);
  std::printf("%-10s %5g-%-5g %6d %9.1f %16s %18s %8s %7s %7g (from %g)\n", m.scene.name.c_str(), m.scene.start,
              m.scene.end, m.frames, m.meanLuma, craft, hit, medianText, ratio, m.longestStatic, m.longestStaticStart);
}
// Expects the summaries sorted by beat, because kickResponse finds its frames by binary search,
// and the places as resolvePlaces returns them.
void printShowChecks(const std::vector<FrameSummary>& frames, const std::vector<PlaceRange>& places) {
  std::printf("\nplaces (black: luma of the darkest 0.5%%; veiled: black above %g)\n", kVeilLuma);
  std::printf("%-12s %7s %7s %7s %10s %11s %7s\n", "place", "beats", "share", "frames", "mean luma", "mean black",
              "veiled");
  for (const PlaceShare& p : placeShares(places, frames)) {
    std::printf("%-12s %7g %6.1f%% %7d %10.1f %11.1f %7d\n", p.name.c_str(), p.beats, 100.0 * p.share, p.frames,
                p.meanLuma, p.meanBlack, p.veiled);
  }
  std::printf("\nkick response on beats 2-4 (luma %g beat after the kick minus mid-beat; target %g)\n", kKickAfter,
              kKickTarget);
  for (const Section& section : drivingSections()) {
    const KickResponse k = kickResponse(frames, section);
    // Without any kick the mean stays at 0 and would be printed as BELOW, though nothing was
    // measured.
    if (k.kicks == 0) {
      std::printf("%-8s %3g-%-3g  no frames at the kicks (render show_metrics --kick-beats)\n", section.name.c_str(),
                  section.start, section.end);
      continue;
    }
    // The verdict rests on the mean alone; a single kick under the target shows up in the worst
    // column without changing it.
    std::printf("%-8s %3g-%-3g  mean %6.2f  worst %6.2f at %g  kicks %d%s  %s\n", section.name.c_str(), section.start,
                section.end, k.mean, k.worst, k.worstBeat, k.kicks, k.missing ? " (some missing)" : "",
                k.mean >= kKickTarget ? "ok" : "BELOW");
  }
  // Window starts run from 4 to 192. The range, the length 2 and the limit 20 are repeated in the
  // heading and in the w.start + 2 below, so they have to change together.
  const std::vector<DarkWindow> dark = darkWindows(frames, 4, 194, 2, 20);
  std::printf("\ntwo-beat windows from 4 to 194 below mean luma 20: %zu\n", dark.size());
  for (const DarkWindow& w : dark) std::printf("  %g-%g  mean %.1f  %s\n", w.start, w.start + 2, w.meanLuma,
                                               placeAt(places, w.start).c_str());
  std::printf("\nfive weakest moments (strength: contrast scaled down when dark, veiled or static)\n");
  for (const WeakMoment& w : weakestMoments(frames, 5)) {
    std::printf("  beat %6g  %-12s strength %6.1f  %s\n", w.beat, placeAt(places, w.beat).c_str(), w.score,
                w.why.c_str());
  }
}
}  // namespace

int main(int argc, char** argv) {
  Options o;
  // Looks for a help request before anything is parsed, so help is printed with status 0 even
  // beside arguments that parseOptions would refuse.
  for (int i = 1; i < argc; ++i) {
    if (asksForHelp(argv[i])) {
      usage(stdout);
      return 0;
    }
  }
  if (!parseOptions(argc, argv, o)) {
    usage();
    return 2;
  }
  // Comes before any file is read: the list follows from the driving sections alone and is needed
  // before the pictures exist.
  if (o.kickBeats) {
    std::vector<double> beats;
    for (const Section& section : drivingSections()) {
      for (double b : kickFrameBeats(section.start, section.end)) beats.push_back(b);
    }
    // The sections overlap (165 to 180 lies inside 133 to 180), so beats such as 166.1 turn up
    // twice. unique drops only neighbours that are equal, hence the sort; the doubles match
    // exactly because both copies come from the same sums.
    std::sort(beats.begin(), beats.end());
    beats.erase(std::unique(beats.begin(), beats.end()), beats.end());
    for (size_t i = 0; i < beats.size(); ++i) std::printf("%s%g", i ? "," : "", beats[i]);
    std::printf("\n");
    return 0;
  }
  std::string error;
  std::vector<SceneRange> scenes;
  if (!readSceneTable(o.scenes, scenes, error)) {
    std::fprintf(stderr, "show_metrics: %s\n", error.c_str());
    return 1;
  }
  std::vector<PlaceRange> markers;
  if (!readPlaceMarkers(o.project, markers, error)) {
    std::fprintf(stderr, "show_metrics: %s\n", error.c_str());
    return 1;
  }
  const std::vector<PlaceRange> places = resolvePlaces(scenes, markers);
  // The default hits reach to the latest scene end, whatever order the scenes are listed in.
  if (!o.hitsGiven) {
    double end = 0.0;
    for (const SceneRange& scene : scenes) end = std::max(end, scene.end);
    o.metrics.hits = downbeats(end);
  }
  // Folders named on the command line must be there: a mistyped craft folder
  // would otherwise only leave the craft column empty.
  for (const std::string* folder : {&o.craftA, &o.craftB}) {
    // With an error code is_directory reports a failure as false instead of throwing, so a missing
    // folder ends in the message below. An empty name means that --craft was not given.
    std::error_code unreadable;
    if (!folder->empty() && !std::filesystem::is_directory(*folder, unreadable)) {
      std::fprintf(stderr, "show_metrics: cannot read folder %s\n", folder->c_str());
      return 1;
    }
  }
  std::vector<FrameFile> files;
  int ignored = 0;
  if (!listFrames(o.frames, o.timing, files, ignored, error)) {
    std::fprintf(stderr, "show_metrics: %s\n", error.c_str());
    return 1;
  }
  // Below this point files has at least one entry, which files.front() and files.back() in the
  // heading rely on.
  if (files.empty()) {
    std::fprintf(stderr, "show_metrics: no frame PNGs in %s (frame_NNNNN.png needs --range-start)\n",
                 o.frames.c_str());
    return 1;
  }

  std::vector<FrameSummary> summaries;
  Frame previous, current;  // block means of the pictures
  Frame picture;
  bool havePrevious = false;
  for (const FrameFile& f : files) {
    if (!loadFrame(path(o.frames, f.name), picture, error)) {
      std::fprintf(stderr, "show_metrics: %s\n", error.c_str());
      return 1;
    }
    FrameSummary s;
    s.beat = f.beat;
    // Luma and spread come from the full picture; only the change is measured on the block means.
    s.meanLuma = meanLuma(picture);
    const LumaSpread spread = lumaSpread(picture);
    s.black = spread.black;
    s.bright = spread.bright;
    current = blockMeans(picture, kChangeBlock);
    // The first frame has nothing to be compared with and keeps its change of -1. Later frames
    // must match in size, as pictureChange works channel by channel on equal pictures.
    if (havePrevious) {
      if (!sameSize(previous, current)) {
        std::fprintf(stderr, "show_metrics: %s differs in size from the frame before\n", f.name.c_str());
        return 1;
      }
      s.change = pictureChange(previous, current);
    }
    bool failed = false;
    // The craft folders are searched for the same file name, so all three renders must name their
    // frames alike.
    s.craftShare = craftShareOf(o, f.name, error, failed);
    if (failed) {
      std::fprintf(stderr, "show_metrics: %s\n", error.c_str());
      return 1;
    }
    // An unmeasured craft share prints as -1 rather than being scaled to -100.
    if (o.perFrame)
      std::printf("%-22s beat %8.3f  luma %6.1f  black %5.1f  bright %5.1f  change %6.2f  craft %6.2f%%  %s\n",
                  f.name.c_str(), s.beat, s.meanLuma, s.black, s.bright, s.change,
                  s.craftShare < 0 ? -1.0 : 100.0 * s.craftShare, placeAt(places, s.beat).c_str());
    summaries.push_back(s);
    // Hands the block means on without copying the pixels; current then holds the older picture
    // and is overwritten in the next round.
    std::swap(previous, current);
    havePrevious = true;
  }
  std::printf("%zu frames from beat %g to %g%s\n", files.size(), files.front().beat, files.back().beat,
              ignored ? " (other files ignored)" : "");
  std::printf("%-10s %11s %6s %9s %16s %18s %8s %7s %s\n", "scene", "beats", "frames", "mean luma",
              "craft > 2%", "max hit change", "median", "ratio", "longest static (beats)");
  for (const SceneMetrics& m : measureScenes(summaries, scenes, o.metrics)) printRow(m);
  printShowChecks(summaries, places);
  return 0;
}
