// The show-wide checks of show_metrics: which place each beat shows and its
// share of the show, the picture's answer to the kick in the driving
// sections, the grey veil (no deep blacks), dark stretches and the weakest
// moments. They work on the per-frame summaries of frame_metrics.h.
//
// Places: a scene program draws several places, chosen by the scene's
// parameters, so the scene table alone does not name them. The project
// source marks them with comment lines that the project compiler skips:
//
//   # place nave 0 21          (name, start and end beat, half open)
//
// Beats that no marker covers take the name of their scene.
#pragma once

#include <string>
#include <vector>

#include "tools/show_metrics/frame_metrics.h"
#include "tools/show_metrics/scene_table.h"

struct PlaceRange {
  std::string name;
  double start = 0.0;
  double end = 0.0;
};

// "# place NAME START END" lines of one source text; false with the line
// number on a marker that does not read.
bool parsePlaceMarkers(const std::string& text, std::vector<PlaceRange>& places, std::string& error);
// The markers of every .txt file of a folder, in file-name order.
bool readPlaceMarkers(const std::string& folder, std::vector<PlaceRange>& places, std::string& error);
// The show as consecutive places: the markers, where they overlap the later
// one wins, and the scenes' names in the beats no marker covers.
std::vector<PlaceRange> resolvePlaces(const std::vector<SceneRange>& scenes, const std::vector<PlaceRange>& markers);
// The place that shows a beat; empty when no place holds it.
std::string placeAt(const std::vector<PlaceRange>& places, double beat);

// The darkness and contrast of one picture from its luma histogram.
struct LumaSpread {
  double black = 0.0;   // luma at the 0.5% quantile: the deep blacks
  double bright = 0.0;  // luma at the 99.5% quantile
};
LumaSpread lumaSpread(const Frame& frame);
// A frame is under a grey veil when even its darkest pixels stay above this.
constexpr double kVeilLuma = 10.0;

struct PlaceShare {
  std::string name;
  double beats = 0.0;  // length in the show (places can recur)
  double share = 0.0;  // of the show's beats
  int frames = 0;
  int veiled = 0;      // frames whose black is above kVeilLuma
  double meanLuma = 0.0;
  double meanBlack = 0.0;
};
// One row per place name, in order of first appearance.
std::vector<PlaceShare> placeShares(const std::vector<PlaceRange>& places, const std::vector<FrameSummary>& frames);

// The driving sections of the music, where the picture should answer the
// kick, and the peak inside the climax.
struct Section {
  std::string name;
  double start = 0.0;
  double end = 0.0;
};
const std::vector<Section>& drivingSections();

// The kick response on beats 2 to 4 of every bar (bars start at 1, 5, 9,
// ...): mean luma `after` beats past the kick minus mean luma at mid-beat.
struct KickResponse {
  Section section;
  int kicks = 0;         // kicks with both frames rendered
  int missing = 0;       // kicks in the section without both frames
  double mean = 0.0;
  double worst = 0.0;
  double worstBeat = 0.0;
};
constexpr double kKickAfter = 0.1;
constexpr double kKickMidBeat = 0.5;
constexpr double kKickTarget = 6.0;
KickResponse kickResponse(const std::vector<FrameSummary>& frames, const Section& section);
// The beats whose frames kickResponse reads: k + 0.1 and k + 0.5 for every
// kick k on beats 2 to 4 of the bars inside [start, end).
std::vector<double> kickFrameBeats(double start, double end);

// Windows [b, b + length) for whole beats b from first to last - length whose
// frames' mean luma is below the limit.
struct DarkWindow {
  double start = 0.0;
  double meanLuma = 0.0;
};
std::vector<DarkWindow> darkWindows(const std::vector<FrameSummary>& frames, double first, double last, double length,
                                    double limit);

// The weakest frames: low contrast, dark, veiled or frozen pictures score
// low. Whole-beat frames only (the kick frames would count twice).
struct WeakMoment {
  double beat = 0.0;
  double score = 0.0;  // 0 (nothing to see) .. 255
  std::string why;
};
double frameStrength(const FrameSummary& frame);
std::vector<WeakMoment> weakestMoments(const std::vector<FrameSummary>& frames, size_t count);
