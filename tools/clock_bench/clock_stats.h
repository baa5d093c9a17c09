// The figures of the clock benchmark, computed from a run of (monotonic
// time, position) samples taken every fraction of a millisecond while the
// music plays: the longest stand-still after the clock started, the interval
// between position changes, the jitter against a straight-line fit, the rate,
// the backward steps, the longest stall and the drift against wall time.
#pragma once
#include <cstdint>
#include <vector>

struct ClockSample {
  double seconds;     // monotonic time since resume()
  uint32_t position;  // MusicPlayer::position()
};

struct ClockStats {
  double firstMoveMs = -1;   // resume() to the first position above 0
  double startFreezeMs = 0;  // longest stand-still that begins in the first second after the
                             // first move, whole however long it lasts (first to last reading
                             // of one value); the figures below start after it
  double updateP50Ms = 0, updateP95Ms = 0;  // time between position changes
  double jitterP50Ms = 0, jitterP95Ms = 0, jitterP99Ms = 0;  // |position - fit| after the first second
                                                            // and after the start freeze
  double rate = 0;             // fitted frames per second
  int64_t backwardSteps = 0;   // samples where the position went down
  double longestStallMs = 0;   // longest stand-still after the first second
  double longestGapMs = 0;     // longest time between two readings (the reader did not run)
  double driftMs = 0;          // (wall time - position time) at the end minus after the first second
};

ClockStats computeClockStats(const std::vector<ClockSample>& samples, uint32_t rate);
