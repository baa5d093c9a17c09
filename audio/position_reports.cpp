// Clock reports from a stepped played count (see position_reports.h).
#include "audio/position_reports.h"

void PositionReports::reset(int64_t atNs) {
  written_ = 0;
  report_ = MusicClockReport{0, 0, atNs, false};
}

void PositionReports::setPlaying(bool playing, uint64_t count, int64_t atNs) {
  if (playing && playing_) {
    reading(count, atNs);  // started again while playing: nothing changes
    return;
  }
  playing_ = playing;
  // Held, or started but not yet heard to move: the clock stands at the count.
  report_ = MusicClockReport{count, written_, atNs, false};
}

void PositionReports::reading(uint64_t count, int64_t atNs) {
  report_.written = written_;
  if (count != report_.heard) {
    report_.heard = count;
    report_.atNs = atNs;
    report_.running = playing_;
  } else if (report_.running && atNs - report_.atNs > POSITION_STALL_NS) {
    report_.running = false;
  }
}

int64_t nanosecondsFromTicks(int64_t ticks, int64_t ticksPerSecond) {
  // Whole seconds and the rest apart: ticks x 10^9 overflows after about
  // 15 minutes of a 10 MHz counter.
  constexpr int64_t kNsPerSecond = 1000000000;
  return ticks / ticksPerSecond * kNsPerSecond + ticks % ticksPerSecond * kNsPerSecond / ticksPerSecond;
}
