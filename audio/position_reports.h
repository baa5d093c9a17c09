// Clock reports (seam/music_device.h) from a played count that the
// output updates in steps and that is read far more often: waveOut's
// position moves every 10 ms or so, by that many frames at once, and the
// worker reads it every millisecond. A report holds the first reading of
// each new count, stamped when it was read, so it says when the count
// reached its value (to within one reading interval). Readings of an
// unchanged count leave the report's time as it is: restamped, the clock
// run on from them (audio/sample_clock.h) would fall back behind what it
// already showed and stand still until the next step.
//
// A report runs only while playing and only once the count has moved since
// playback started: the count's first step after a start (or a stand-still)
// is the first news of frames heard. A count that stands still for longer
// than POSITION_STALL_NS while playing stops the run (the output starved or
// stalled), so the clock runs at most that far ahead of it.
//
// Not thread-safe: the device serializes its calls.
#pragma once
#include <cstdint>

#include "seam/music_device.h"

// How long a playing count may stand still before its report stops running:
// five of waveOut's usual 10 ms steps.
constexpr int64_t POSITION_STALL_NS = 50000000;

class PositionReports {
 public:
  // A fresh stream (opened, or flushed): nothing written, count 0, held.
  void reset(int64_t atNs);
  // `frames` more frames handed to the output.
  void wrote(uint32_t frames) { written_ += frames; }
  // Playback started (restart) or held (pause); `count` is a reading taken
  // right after, at `atNs`.
  void setPlaying(bool playing, uint64_t count, int64_t atNs);
  // A reading of the count taken at `atNs`.
  void reading(uint64_t count, int64_t atNs);
  const MusicClockReport& report() const { return report_; }

 private:
  MusicClockReport report_ = {0, 0, 0, false};
  uint64_t written_ = 0;
  bool playing_ = false;
};

// `ticks` of a counter that counts `ticksPerSecond` a second, in
// nanoseconds, without overflow for any tick count whose result fits.
int64_t nanosecondsFromTicks(int64_t ticks, int64_t ticksPerSecond);
