// The show-wide checks of show_metrics (show_checks.h).
#include "tools/show_metrics/show_checks.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

namespace {
// Computes the show-wide figures from markers, scenes and frame summaries; apart from the marker
// files it reads nothing, and it prints nothing. Places pass through a chain: readPlaceMarkers
// collects markers, resolvePlaces turns them into ranges that do not overlap, and placeAt looks
// beats up in those. kickFrameBeats serves both the list of beats to render and kickResponse, so
// the two agree. The summaries must be sorted by beat, since frameAt searches them by halving.
// Beats are matched within this tolerance because sums such as 70 + 0.1 need not equal a beat read
// from a file name bit for bit.
constexpr double kBeatEpsilon = 1e-3;

// Finds the first frame not earlier than beat minus the tolerance, then checks that it is close
// enough. The result points into frames, so it holds only while that vector is unchanged; null
// means no frame at that beat.
const FrameSummary* frameAt(const std::vector<FrameSummary>& frames, double beat) {
  auto it = std::lower_bound(frames.begin(), frames.end(), beat - kBeatEpsilon,
                             [](const FrameSummary& f, double b) { return f.beat < b; });
  if (it != frames.end() && std::fabs(it->beat - beat) < kBeatEpsilon) return &*it;
  return nullptr;
}

bool wholeBeat(double beat) { return std::fabs(beat - std::round(beat)) < kBeatEpsilon; }
}  // namespace

// Appends to places without clearing it, so readPlaceMarkers can gather several files in one list.
// Lines that do not start with the separate words "#" and "place" are skipped, which includes
// "#place".
bool parsePlaceMarkers(const std::string& text, std::vector<PlaceRange>& places, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream words(line);
    std::string hash, keyword, rest;
    if (!(words >> hash >> keyword) || hash != "#" || keyword != "place") continue;
    PlaceRange place;
    // The read into rest has to fail: a fifth word makes the marker malformed, so a place name
    // cannot contain spaces. Empty ranges such as 21 21 are refused too.
    if (!(words >> place.name >> place.start >> place.end) || (words >> rest) || place.end <= place.start) {
      error = "line " + std::to_string(number) + ": a place marker is \"# place NAME START END\" with START < END";
      return false;
    }
    places.push_back(place);
  }
  return true;
}

bool readPlaceMarkers(const std::string& folder, std::vector<PlaceRange>& places, std::string& error) {
  places.clear();
  std::error_code code;
  std::filesystem::directory_iterator it(folder, code);
  if (code) {
    error = "cannot read folder " + folder;
    return false;
  }
  std::vector<std::filesystem::path> sources;
  for (const auto& entry : it) {
    if (entry.is_regular_file() && entry.path().extension() == ".txt") sources.push_back(entry.path());
  }
  // A directory lists its files in no fixed order, and where markers overlap the later one wins,
  // so sorting makes the result repeatable.
  std::sort(sources.begin(), sources.end());
  for (const auto& path : sources) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    // Tests file, not text: an empty source sets the fail state of text only and simply yields no
    // markers.
    if (!file || !parsePlaceMarkers(text.str(), places, error)) {
      error = path.filename().string() + ": " + (file ? error : std::string("cannot read"));
      return false;
    }
  }
  return true;
}

std::vector<PlaceRange> resolvePlaces(const std::vector<SceneRange>& scenes, const std::vector<PlaceRange>& markers) {
  // Cut the show at every boundary, then name each piece: the last marker
  // that holds it, else its scene.
  std::vector<double> cuts;
  for (const SceneRange& s : scenes) {
    cuts.push_back(s.start);
    cuts.push_back(s.end);
  }
  for (const PlaceRange& m : markers) {
    cuts.push_back(m.start);
    cuts.push_back(m.end);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<PlaceRange> places;
  // No boundary lies inside a piece, so its midpoint answers for all of it. A scene from 0 to 32
  // with a marker from 0 to 21 gives the cuts 0, 21, 32; midpoint 10.5 takes the marker's name and
  // 26.5 the scene's.
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    const double mid = 0.5 * (cuts[i] + cuts[i + 1]);
    std::string name;
    for (const SceneRange& s : scenes) {
      if (mid >= s.start && mid < s.end) name = s.name;
    }
    // Tested before the markers, so a marker cannot add beats that lie outside every scene.
    if (name.empty()) continue;  // between scenes
    for (const PlaceRange& m : markers) {
      if (mid >= m.start && mid < m.end) name = m.name;
    }
    // Joins neighbours of the same name. Exact comparison works because both values come from the
    // same cuts entry, and it keeps a gap between scenes from being bridged.
    if (!places.empty() && places.back().name == name && places.back().end == cuts[i]) {
      places.back().end = cuts[i + 1];
    } else {
      places.push_back({name, cuts[i], cuts[i + 1]});
    }
  }
  return places;
}

std::string placeAt(const std::vector<PlaceRange>& places, double beat) {
  for (const PlaceRange& p : places) {
    // Both ends move down by the tolerance, so a beat read as 20.9995 falls in the place that
    // starts at 21 and adjoining places still neither overlap nor leave a gap.
    if (beat >= p.start - kBeatEpsilon && beat < p.end - kBeatEpsilon) return p.name;
  }
  return std::string();
}

LumaSpread lumaSpread(const Frame& frame) {
  LumaSpread spread;
  const size_t n = frame.rgb.size() / 3;
  if (n == 0) return spread;
  size_t histogram[256] = {};
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = &frame.rgb[i * 3];
    const double y = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
    ++histogram[std::min(255, static_cast<int>(y + 0.5))];
  }
  // With 1000 pixels low is 5 and high is 994, so black is the luma of the 6th darkest pixel and
  // bright that of the 6th brightest. Below 200 pixels they are the plain minimum and maximum.
  const size_t low = n / 200, high = n - 1 - n / 200;  // 0.5% from either end
  size_t seen = 0;
  bool haveBlack = false;
  for (int v = 0; v < 256; ++v) {
    seen += histogram[v];
    if (!haveBlack && seen > low) {
      spread.black = v;
      haveBlack = true;
    }
    if (seen > high) {
      spread.bright = v;
      break;
    }
  }
  return spread;
}

std::vector<PlaceShare> placeShares(const std::vector<PlaceRange>& places, const std::vector<FrameSummary>& frames) {
  std::vector<PlaceShare> rows;
  // Holds row indexes rather than pointers, since rows may move its elements as it grows.
  std::map<std::string, size_t> rowOf;
  double total = 0.0;
  for (const PlaceRange& p : places) {
    auto found = rowOf.find(p.name);
    if (found == rowOf.end()) {
      found = rowOf.emplace(p.name, rows.size()).first;
      rows.push_back(PlaceShare{});
      rows.back().name = p.name;
    }
    rows[found->second].beats += p.end - p.start;
    // The total counts only beats that belong to a place, so gaps between scenes do not lower the
    // shares: 20 and 60 beats give 0.25 and 0.75.
    total += p.end - p.start;
  }
  for (const FrameSummary& f : frames) {
    const std::string name = placeAt(places, f.beat);
    auto found = rowOf.find(name);
    if (found == rowOf.end()) continue;
    PlaceShare& row = rows[found->second];
    ++row.frames;
    row.meanLuma += f.meanLuma;
    // A black of -1 means not measured and must not pull the sum below zero.
    row.meanBlack += std::max(0.0, f.black);
    if (f.black > kVeilLuma) ++row.veiled;
  }
  for (PlaceShare& row : rows) {
    row.share = total > 0.0 ? row.beats / total : 0.0;
    if (row.frames > 0) {
      row.meanLuma /= row.frames;
      row.meanBlack /= row.frames;
    }
  }
  return rows;
}

const std::vector<Section>& drivingSections() {
  static const std::vector<Section> sections = {
      {"Drop", 69, 101}, {"Flight", 101, 133}, {"Climax", 133, 180}, {"Peak", 165, 180}};
  return sections;
}

std::vector<double> kickFrameBeats(double start, double end) {
  std::vector<double> beats;
  for (double bar = 1.0; bar < end; bar += 4.0) {
    // Beat 1 of the bar is left out. For 69 to 101 the kicks are 70, 71, 72, then 74 and so on up
    // to 100. Each adds two beats, first after the kick, then mid-beat, and kickResponse steps
    // through them in these pairs.
    for (int k = 1; k <= 3; ++k) {
      const double kick = bar + k;
      if (kick < start - kBeatEpsilon || kick >= end - kBeatEpsilon) continue;
      beats.push_back(kick + kKickAfter);
      beats.push_back(kick + kKickMidBeat);
    }
  }
  return beats;
}

KickResponse kickResponse(const std::vector<FrameSummary>& frames, const Section& section) {
  KickResponse r;
  r.section = section;
  double sum = 0.0;
  const std::vector<double> beats = kickFrameBeats(section.start, section.end);
  for (size_t i = 0; i + 1 < beats.size(); i += 2) {
    const FrameSummary* after = frameAt(frames, beats[i]);
    const FrameSummary* mid = frameAt(frames, beats[i + 1]);
    if (!after || !mid) {
      ++r.missing;
      continue;
    }
    const double response = after->meanLuma - mid->meanLuma;
    // worst starts at 0, so the first kick is taken unconditionally; otherwise a section with only
    // positive responses would report 0. Luma 42 at 70.1 and 35 at 70.5 give a response of 7.
    if (r.kicks == 0 || response < r.worst) {
      r.worst = response;
      r.worstBeat = beats[i] - kKickAfter;
    }
    sum += response;
    ++r.kicks;
  }
  if (r.kicks > 0) r.mean = sum / r.kicks;
  return r;
}

std::vector<DarkWindow> darkWindows(const std::vector<FrameSummary>& frames, double first, double last, double length,
                                    double limit) {
  std::vector<DarkWindow> dark;
  // Windows start on every beat and overlap, so one long dark stretch is reported several times.
  for (double b = first; b + length <= last + kBeatEpsilon; b += 1.0) {
    double sum = 0.0;
    int n = 0;
    for (const FrameSummary& f : frames) {
      if (f.beat >= b - kBeatEpsilon && f.beat < b + length - kBeatEpsilon) {
        sum += f.meanLuma;
        ++n;
      }
    }
    // A window without frames is left out rather than counted as black.
    if (n > 0 && sum / n < limit) dark.push_back({b, sum / n});
  }
  return dark;
}

// Takes the contrast, scales it down below a mean luma of 25, then applies the penalties one after
// the other. Black 12, bright 132, luma 20 and change 0.5 give 120 * 0.8 * 0.6 * 0.7 = 40.3. A
// change of -1 brings no static penalty.
double frameStrength(const FrameSummary& f) {
  const double contrast = std::max(0.0, f.bright - std::max(0.0, f.black));
  double score = contrast * std::clamp(f.meanLuma / 25.0, 0.0, 1.0);
  if (f.black > kVeilLuma) score *= 0.6;
  if (f.change >= 0.0 && f.change < 1.0) score *= 0.7;
  return score;
}

std::vector<WeakMoment> weakestMoments(const std::vector<FrameSummary>& frames, size_t count) {
  std::vector<WeakMoment> all;
  for (const FrameSummary& f : frames) {
    if (!wholeBeat(f.beat)) continue;
    WeakMoment w;
    w.beat = f.beat;
    w.score = frameStrength(f);
    std::string why;
    auto add = [&why](const char* text) { why += why.empty() ? text : std::string(", ") + text; };
    // The labels have their own limits and do not mirror the score exactly: a mean luma of 22
    // scales the score by 0.88 but is not called dark.
    if (f.bright - f.black < 120.0) add("low contrast");
    if (f.meanLuma < 20.0) add("dark");
    if (f.black > kVeilLuma) add("grey veil");
    if (f.change >= 0.0 && f.change < 1.0) add("static");
    w.why = why.empty() ? "-" : why;
    all.push_back(w);
  }
  // Stable, so among equal scores the order of frames, and with it the earlier beat, comes first.
  std::stable_sort(all.begin(), all.end(), [](const WeakMoment& a, const WeakMoment& b) { return a.score < b.score; });
  if (all.size() > count) all.resize(count);
  return all;
}
