// Per-frame and per-scene measurements of show_metrics (frame_metrics.h).
#include "tools/show_metrics/frame_metrics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// Reduces pictures to single numbers and then gathers those numbers into one row per scene.
// pictureChange and craftShare return -1 where two pictures cannot be compared, and measureScenes
// reads a negative change or share as not measured. It walks the summaries once per scene and
// relies on their beat order, because changes and static runs are judged against the previous
// frame kept in the loop. Beat comparisons carry a small tolerance, so a rounded beat does not
// land on the wrong side of a boundary.
constexpr double kBeatEpsilon = 1e-3;

// Works on a copy, since sorting would disturb the caller's order. 1, 4, 2, 10 gives 3, the mean
// of the middle two; no values give -1.
double median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Both ends are shifted by the same tolerance, so where two scenes meet at beat 16 a frame at
// 15.9995 belongs only to the later one.
bool inScene(double beat, const SceneRange& scene) { return beat >= scene.start - kBeatEpsilon && beat < scene.end - kBeatEpsilon; }
}  // namespace

bool sameSize(const Frame& a, const Frame& b) {
  return a.width == b.width && a.height == b.height && a.rgb.size() == b.rgb.size();
}

double meanLuma(const Frame& frame) {
  const size_t n = frame.rgb.size() / 3;
  if (n == 0) return 0.0;
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = &frame.rgb[i * 3];
    sum += 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
  }
  return sum / static_cast<double>(n);
}

double pictureChange(const Frame& a, const Frame& b) {
  if (!sameSize(a, b) || a.rgb.empty()) return -1;
  uint64_t sum = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) sum += static_cast<uint64_t>(std::abs(a.rgb[i] - b.rgb[i]));
  return static_cast<double>(sum) / static_cast<double>(a.rgb.size());
}

Frame blockMeans(const Frame& frame, int factor) {
  Frame out;
  if (factor < 1) return out;
  out.width = frame.width / factor;
  out.height = frame.height / factor;
  out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
  const double area = static_cast<double>(factor) * factor;
  for (int by = 0; by < out.height; ++by) {
    for (int bx = 0; bx < out.width; ++bx) {
      double sum[3] = {0.0, 0.0, 0.0};
      for (int y = by * factor; y < (by + 1) * factor; ++y) {
        // The row pointer starts on a pixel, which is why x % 3 below gives the channel. rgb must
        // hold width * height * 3 bytes.
        const uint8_t* row = &frame.rgb[(static_cast<size_t>(y) * frame.width + bx * factor) * 3];
        for (int x = 0; x < factor * 3; ++x) sum[x % 3] += row[x];
      }
      uint8_t* o = &out.rgb[(static_cast<size_t>(by) * out.width + bx) * 3];
      for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>(sum[c] / area + 0.5);
    }
  }
  return out;
}

double craftShare(const Frame& viewA, const Frame& viewB, int threshold) {
  if (!sameSize(viewA, viewB) || viewA.rgb.empty()) return -1;
  const size_t n = viewA.rgb.size() / 3;
  size_t craft = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* a = &viewA.rgb[i * 3];
    const uint8_t* b = &viewB.rgb[i * 3];
    int difference = 0;
    // The largest channel difference decides: (10, 30, 5) gives 30 and passes a threshold of 24,
    // although the mean is only 15.
    for (int c = 0; c < 3; ++c) difference = std::max(difference, std::abs(a[c] - b[c]));
    if (difference > threshold) ++craft;
  }
  return static_cast<double>(craft) / static_cast<double>(n);
}

std::vector<SceneMetrics> measureScenes(const std::vector<FrameSummary>& frames, const std::vector<SceneRange>& scenes,
                                        const MetricOptions& options) {
  std::vector<SceneMetrics> table;
  for (const SceneRange& scene : scenes) {
    SceneMetrics m;
    m.scene = scene;
    std::vector<double> changes;
    double lumaSum = 0.0;
    double runStart = -1;  // first beat of the current static run, -1 when none
    const FrameSummary* previous = nullptr;
    for (const FrameSummary& f : frames) {
      if (!inScene(f.beat, scene)) continue;
      ++m.frames;
      lumaSum += f.meanLuma;
      if (f.craftShare >= 0.0) {
        ++m.craftMeasured;
        if (f.craftShare > options.craftMinShare) ++m.craftCovering;
      }
      // A change is only used when the previous frame is in the scene too
      // and near enough: across a cut or a gap it says nothing.
      const bool compared = f.change >= 0.0 && previous && f.beat - previous->beat <= options.maxGap + kBeatEpsilon;
      if (compared) {
        changes.push_back(f.change);
        for (double hit : options.hits) {
          // maxHitChange starts at -1, so even a change of 0 is recorded; on a tie the first one
          // found stays.
          if (f.beat >= hit - kBeatEpsilon && f.beat < hit + options.hitWindow - kBeatEpsilon && f.change > m.maxHitChange) {
            m.maxHitChange = f.change;
            m.maxHitBeat = hit;
          }
        }
        if (f.change < options.staticThreshold) {
          // The change at f covers the time since the previous frame, so the run begins there.
          // With frames at 4, 5, 6 and 7 and only the last change large, the run is 4 to 6, 2
          // beats.
          if (runStart < 0.0) runStart = previous->beat;
          if (f.beat - runStart > m.longestStatic) {
            m.longestStatic = f.beat - runStart;
            m.longestStaticStart = runStart;
          }
        } else {
          runStart = -1;
        }
      } else {
        runStart = -1;
      }
      previous = &f;
    }
    if (m.frames > 0) m.meanLuma = lumaSum / m.frames;
    m.medianChange = median(changes);
    table.push_back(m);
  }
  return table;
}

std::vector<double> downbeats(double endBeat) {
  std::vector<double> beats;
  // The end is exclusive: 13 gives 1, 5 and 9, and 1 or less gives none.
  for (double b = 1.0; b < endBeat; b += 4.0) beats.push_back(b);
  return beats;
}
