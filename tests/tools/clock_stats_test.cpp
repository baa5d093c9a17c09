// The clock benchmark's figures on made-up runs: a freeze that begins in the
// first second is reported whole, however far past the second it lasts,
// and the steady figures (jitter, rate, drift, stalls) start after it, so
// a start-up freeze never reads as drift.
#include <gtest/gtest.h>

#include <vector>

#include "tools/clock_bench/clock_stats.h"

namespace {

// Readings every 0.2 ms for `seconds`: the position starts at `startAt`
// and runs at 44100 frames a second, standing still from `freezeAt` for
// `freezeFor` seconds (and then going on from where it stood).
std::vector<ClockSample> run(double seconds, double startAt, double freezeAt, double freezeFor) {
  std::vector<ClockSample> samples;
  for (double t = 0; t < seconds; t += 0.0002) {
    double played = t < startAt ? 0 : t - startAt;
    if (t >= freezeAt) played = t < freezeAt + freezeFor ? freezeAt - startAt : played - freezeFor;
    samples.push_back(ClockSample{t, static_cast<uint32_t>(played * 44100.0)});
  }
  return samples;
}

TEST(ClockStats, AStartFreezeIsReportedWholeAndApartFromDrift) {
  const struct {
    const char* what;
    double freezeAt, freezeFor;
    double freezeMs;  // reported start freeze
  } cases[] = {
      {"no freeze", 100.0, 0.0, 0.0},
      {"a freeze inside the first second", 0.6, 0.3, 300.0},
      {"a freeze crossing the first second", 0.9, 1.2, 1200.0},
      {"a freeze of 2.5 s just after the first move", 0.51, 2.5, 2500.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ClockStats s = computeClockStats(run(8.0, 0.5, c.freezeAt, c.freezeFor), 44100);
    EXPECT_NEAR(s.firstMoveMs, 500.0, 0.5);
    EXPECT_NEAR(s.startFreezeMs, c.freezeMs, 1.0);
    EXPECT_NEAR(s.rate, 44100.0, 5.0);
    EXPECT_LT(s.jitterP99Ms, 0.1);
    EXPECT_NEAR(s.driftMs, 0.0, 0.5);
    EXPECT_LT(s.longestStallMs, 1.0);
  }
  // A stall after the start stays a stall, not a start freeze.
  const ClockStats late = computeClockStats(run(8.0, 0.5, 4.0, 0.2), 44100);
  EXPECT_LT(late.startFreezeMs, 1.0);
  EXPECT_NEAR(late.longestStallMs, 200.0, 1.0);
}

}  // namespace
