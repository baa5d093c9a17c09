// The clock benchmark's figures (see clock_stats.h).
#include "tools/clock_bench/clock_stats.h"

#include <algorithm>
#include <cmath>

namespace {

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(i, values.size() - 1)];
}

// Longest time the position was read standing still among samples[first,
// last): from the first to the last reading of one value. A gap between
// readings (the reading thread did not run) is not a stand-still.
double longestStillMs(const std::vector<ClockSample>& s, size_t first, size_t last) {
  double longest = 0;
  size_t since = first;
  for (size_t i = first + 1; i <= last; ++i) {
    if (i == last || s[i].position != s[since].position) {
      longest = std::max(longest, s[i - 1].seconds - s[since].seconds);
      since = i;
    }
  }
  return longest * 1000.0;
}

// The longest stand-still that begins among samples[first, before), measured
// whole however far past `before` it lasts; *endsAt is the first sample after
// it (where the position moved on), or `last`.
double longestStillStartingMs(const std::vector<ClockSample>& s, size_t first, size_t before, size_t last,
                              size_t* endsAt) {
  double longest = 0;
  *endsAt = first;
  for (size_t since = first; since < before && since < last;) {
    size_t next = since + 1;
    while (next < last && s[next].position == s[since].position) ++next;
    const double still = s[next - 1].seconds - s[since].seconds;
    if (still > longest) {
      longest = still;
      *endsAt = next;
    }
    since = next;
  }
  return longest * 1000.0;
}

}  // namespace

ClockStats computeClockStats(const std::vector<ClockSample>& s, uint32_t rate) {
  ClockStats stats;
  size_t first = 0;
  while (first < s.size() && s[first].position == 0) ++first;
  if (first >= s.size()) return stats;
  stats.firstMoveMs = s[first].seconds * 1000.0;
  const double moveAt = s[first].seconds;

  // Playing stretch: until the position reaches its final value (music end).
  size_t last = s.size();
  while (last > first + 1 && s[last - 1].position == s.back().position) --last;
  ++last;
  size_t settled = first;
  while (settled < last && s[settled].seconds < moveAt + 1.0) ++settled;

  // A stand-still that begins in the first second counts whole, however long
  // it lasts, and the steady figures (stalls, jitter, rate, drift) start
  // after it: a start-up freeze is not drift.
  size_t freezeEnd = first;
  stats.startFreezeMs = longestStillStartingMs(s, first, settled, last, &freezeEnd);
  if (freezeEnd > settled) settled = freezeEnd;
  stats.longestStallMs = settled < last ? longestStillMs(s, settled, last) : 0;

  for (size_t i = first + 1; i < last; ++i) {
    stats.longestGapMs = std::max(stats.longestGapMs, (s[i].seconds - s[i - 1].seconds) * 1000.0);
  }
  std::vector<double> updates;
  double changedAt = s[first].seconds;
  for (size_t i = first + 1; i < last; ++i) {
    if (s[i].position < s[i - 1].position) ++stats.backwardSteps;
    if (s[i].position != s[i - 1].position) {
      updates.push_back((s[i].seconds - changedAt) * 1000.0);
      changedAt = s[i].seconds;
    }
  }
  stats.updateP50Ms = percentile(updates, 0.5);
  stats.updateP95Ms = percentile(updates, 0.95);

  // Least-squares line position = a + b t over the settled stretch.
  double n = 0, st = 0, sp = 0, stt = 0, stp = 0;
  for (size_t i = settled; i < last; ++i) {
    double t = s[i].seconds - moveAt, p = s[i].position;
    n += 1;
    st += t;
    sp += p;
    stt += t * t;
    stp += t * p;
  }
  if (n > 2) {
    double b = (n * stp - st * sp) / (n * stt - st * st);
    double a = (sp - b * st) / n;
    stats.rate = b;
    std::vector<double> residuals;
    residuals.reserve(last - settled);
    for (size_t i = settled; i < last; ++i) {
      double t = s[i].seconds - moveAt;
      residuals.push_back(std::fabs(s[i].position - (a + b * t)) * 1000.0 / rate);
    }
    stats.jitterP50Ms = percentile(residuals, 0.5);
    stats.jitterP95Ms = percentile(residuals, 0.95);
    stats.jitterP99Ms = percentile(residuals, 0.99);
    auto offsetMs = [&](const ClockSample& c) { return (c.seconds - moveAt) * 1000.0 - c.position * 1000.0 / rate; };
    stats.driftMs = offsetMs(s[last - 1]) - offsetMs(s[settled]);
  }
  return stats;
}
