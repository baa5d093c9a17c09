// Clock reports from a played count that moves in steps (waveOut's): the
// report keeps the first reading of each count, runs only while playing and
// once the count has moved, stops running when the count stalls; the clock
// run on from such reports is smooth and close to the true count; and the
// performance counter's ticks in nanoseconds. Platform-neutral: also built
// into the Windows engine tests.
#include <gtest/gtest.h>

#include <cstdint>

#include "audio/position_reports.h"
#include "audio/sample_clock.h"

namespace {

constexpr int64_t kMs = 1000000;  // nanoseconds

void expectReport(const MusicClockReport& r, uint64_t heard, uint64_t written, int64_t atNs, bool running) {
  EXPECT_EQ(r.heard, heard);
  EXPECT_EQ(r.written, written);
  EXPECT_EQ(r.atNs, atNs);
  EXPECT_EQ(r.running, running);
}

TEST(PositionReports, KeepTheFirstReadingOfEachCount) {
  PositionReports reports;
  reports.reset(0);
  reports.wrote(16384);
  reports.setPlaying(true, 0, 1 * kMs);
  expectReport(reports.report(), 0, 16384, 1 * kMs, false);
  // Started, not yet heard: the count stands at 0 and the clock with it.
  reports.reading(0, 2 * kMs);
  reports.reading(0, 9 * kMs);
  expectReport(reports.report(), 0, 16384, 1 * kMs, false);
  // The first step: heard frames, running from the reading that saw it.
  reports.reading(441, 10 * kMs);
  expectReport(reports.report(), 441, 16384, 10 * kMs, true);
  // More readings of the same count keep its time; written goes on.
  reports.wrote(2048);
  reports.reading(441, 11 * kMs);
  reports.reading(441, 19 * kMs);
  expectReport(reports.report(), 441, 18432, 10 * kMs, true);
  reports.reading(882, 20 * kMs);
  expectReport(reports.report(), 882, 18432, 20 * kMs, true);
  // Started again while playing: nothing changes.
  reports.setPlaying(true, 882, 21 * kMs);
  expectReport(reports.report(), 882, 18432, 20 * kMs, true);
}

TEST(PositionReports, HeldStalledAndFlushed) {
  PositionReports reports;
  reports.reset(0);
  reports.wrote(16384);
  reports.setPlaying(true, 0, 0);
  reports.reading(441, 10 * kMs);
  // Paused: the reading taken then, standing.
  reports.setPlaying(false, 500, 12 * kMs);
  expectReport(reports.report(), 500, 16384, 12 * kMs, false);
  reports.reading(510, 13 * kMs);  // the output's last frames drain: still held
  expectReport(reports.report(), 510, 16384, 13 * kMs, false);
  // Restarted: stands until the count moves.
  reports.setPlaying(true, 510, 100 * kMs);
  reports.reading(510, 104 * kMs);
  expectReport(reports.report(), 510, 16384, 100 * kMs, false);
  reports.reading(951, 105 * kMs);
  expectReport(reports.report(), 951, 16384, 105 * kMs, true);
  // The count stands while playing: running up to the stall limit, then not.
  reports.reading(951, 105 * kMs + POSITION_STALL_NS);
  EXPECT_TRUE(reports.report().running);
  reports.reading(951, 106 * kMs + POSITION_STALL_NS);
  expectReport(reports.report(), 951, 16384, 105 * kMs, false);
  // It moves again: running from there.
  reports.reading(1392, 200 * kMs);
  expectReport(reports.report(), 1392, 16384, 200 * kMs, true);
  // A flush: count 0, nothing written, standing until the fresh stream moves.
  reports.reset(210 * kMs);
  expectReport(reports.report(), 0, 0, 210 * kMs, false);
  reports.wrote(4096);
  reports.reading(0, 211 * kMs);
  expectReport(reports.report(), 0, 4096, 210 * kMs, false);
  reports.reading(441, 220 * kMs);
  expectReport(reports.report(), 441, 4096, 220 * kMs, true);
}

// A device whose count moves by `step` frames every `step` frames' time
// (10 ms of 44100 Hz), read every `readEveryNs`; the clock is read every
// 0.1 ms. The clock never goes back, stays within one reading interval (and
// a frame) behind the true count, and never stands still longer than that:
// a report restamped at every reading would hold it for most of each step.
TEST(PositionReports, TheClockFromSteppedReadingsIsSmooth) {
  struct Case {
    const char* what;
    uint64_t step;
    int64_t readEveryNs;
  } cases[] = {
      {"10 ms steps read every 1 ms", 441, 1 * kMs},
      {"10 ms steps read every 0.3 ms", 441, 300000},
      {"a count that moves every frame, read every 1 ms", 1, 1 * kMs},
  };
  constexpr uint32_t kRate = 44100;
  constexpr int64_t kStartNs = 5 * kMs;  // the first frame is heard then
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PositionReports reports;
    SampleClock clock;
    reports.reset(0);
    reports.wrote(1u << 30);
    reports.setPlaying(true, 0, 0);
    int64_t nextRead = c.readEveryNs;
    uint64_t last = 0;
    int64_t lastChange = kStartNs;
    int64_t longestStill = 0;
    int64_t furthestBehind = 0;
    for (int64_t now = 0; now < 2000 * kMs; now += 100000) {
      uint64_t trueCount = now < kStartNs ? 0 : static_cast<uint64_t>(now - kStartNs) * kRate / 1000000000;
      uint64_t deviceCount = trueCount / c.step * c.step;
      if (now >= nextRead) {
        reports.reading(deviceCount, now);
        nextRead += c.readEveryNs;
      }
      uint64_t value = clock.read(reports.report(), now, kRate, 0);
      ASSERT_GE(value, last);
      ASSERT_LE(value, trueCount + 1) << "ahead of the heard count at " << now;
      int64_t behindNs = static_cast<int64_t>(trueCount - value) * 1000000000 / kRate;
      if (now > 50 * kMs && behindNs > furthestBehind) furthestBehind = behindNs;
      if (value != last) {
        if (now > 50 * kMs && now - lastChange > longestStill) longestStill = now - lastChange;
        last = value;
        lastChange = now;
      }
    }
    int64_t frameNs = 1000000000 / kRate + 1;
    EXPECT_LE(furthestBehind, c.readEveryNs + frameNs);
    EXPECT_LE(longestStill, c.readEveryNs + 100000 + frameNs);
    EXPECT_GT(last, 80000u);
  }
}

TEST(PositionReports, CounterTicksInNanoseconds) {
  struct Case {
    const char* what;
    int64_t ticks;
    int64_t perSecond;
    int64_t expected;
  } cases[] = {
      {"10 MHz after 30 days", int64_t{10000000} * 86400 * 30 + 5, 10000000, int64_t{2592000000000000} + 500},
      {"the ACPI timer's 3.579545 MHz", int64_t{3579545} * 1000 + 1, 3579545, int64_t{1000000000279}},
      {"a 2.4 GHz counter after a day", int64_t{2400000000} * 86400 + 3, 2400000000, int64_t{86400000000001}},
      {"nanosecond ticks", 123456789012345, 1000000000, 123456789012345},
      {"zero", 0, 10000000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(nanosecondsFromTicks(c.ticks, c.perSecond), c.expected);
  }
}

}  // namespace
