// The extrapolated sample clock (see sample_clock.h).
#include "audio/sample_clock.h"

uint64_t extrapolateHeard(const MusicClockReport& report, int64_t nowNs, uint32_t rate) {
  uint64_t heard = report.heard < report.written ? report.heard : report.written;
  if (!report.running || nowNs <= report.atNs) return heard;
  // Whole frames since the measurement; 128-bit free: an hour of
  // nanoseconds times 44100 stays far below 2^63.
  uint64_t elapsed = static_cast<uint64_t>(nowNs - report.atNs);
  uint64_t ahead = elapsed / 1000000000u * rate + elapsed % 1000000000u * rate / 1000000000u;
  uint64_t value = heard + ahead;
  return value < report.written ? value : report.written;
}

uint64_t SampleClock::read(const MusicClockReport& report, int64_t nowNs, uint32_t rate, uint32_t epoch) {
  if (epoch != epoch_) {
    epoch_ = epoch;
    last_ = 0;
  }
  uint64_t value = extrapolateHeard(report, nowNs, rate);
  if (value > last_) last_ = value;
  return last_;
}
