// The sample clock between device measurements: run on at the rate with the
// monotonic clock, capped at what was written, never backwards, started
// again by a seek; and the player reading it through a fake device whose
// measurements and time the test sets.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "audio/music_player.h"
#include "audio/sample_clock.h"
#include "tests/audio/fake_music_device.h"
#include "tests/audio/ogg_encoder.h"

namespace {

constexpr int64_t kMs = 1000000;  // nanoseconds

TEST(SampleClock, RunsOnFromTheLastMeasurement) {
  struct Case {
    const char* what;
    MusicClockReport report;
    int64_t nowNs;
    uint64_t expected;
  } cases[] = {
      {"10 ms after: 441 frames on", {1000, 20000, 50 * kMs, true}, 60 * kMs, 1441},
      {"a fraction of a frame: whole frames only", {1000, 20000, 50 * kMs, true}, 50 * kMs + 22000, 1000},
      {"at the measurement", {1000, 20000, 50 * kMs, true}, 50 * kMs, 1000},
      {"asked before the measurement's time", {1000, 20000, 50 * kMs, true}, 40 * kMs, 1000},
      {"never past what was written", {1000, 1200, 50 * kMs, true}, 60 * kMs, 1200},
      {"a measurement above the written count is cut", {1500, 1200, 50 * kMs, false}, 60 * kMs, 1200},
      {"not running (paused, dry): stands", {1000, 20000, 50 * kMs, false}, 900 * kMs, 1000},
      {"an hour on: no overflow", {0, uint64_t{1} << 40, 0, true}, 3600000 * kMs, 158760000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(extrapolateHeard(c.report, c.nowNs, 44100), c.expected);
  }
}

TEST(SampleClock, NeverGoesBackUntilASeek) {
  SampleClock clock;
  // A frame reads the clock run on; the next measurement is a little lower
  // (the device ran slower than the rate): the clock stands, then goes on.
  EXPECT_EQ(clock.read({1000, 50000, 0, true}, 10 * kMs, 44100, 0), 1441u);
  EXPECT_EQ(clock.read({1400, 50000, 10 * kMs, true}, 10 * kMs, 44100, 0), 1441u);
  EXPECT_EQ(clock.read({1400, 50000, 10 * kMs, true}, 11 * kMs, 44100, 0), 1444u);
  // A seek restarts the device's count at 0: a new epoch may start lower.
  EXPECT_EQ(clock.read({0, 16384, 12 * kMs, false}, 12 * kMs, 44100, 1), 0u);
  EXPECT_EQ(clock.read({100, 16384, 12 * kMs, true}, 13 * kMs, 44100, 1), 144u);
}

// The player's position() from a fake device's measurements.
class PlayerClock : public ::testing::Test {
 protected:
  void SetUp() override {
    ogg_ = encodeOggVorbis(1, makeTestTone(1, 200000));
    ASSERT_TRUE(player_.loadFromMemory(ogg_.data(), ogg_.size()));
    player_.resume();
  }
  void TearDown() override { EXPECT_TRUE(player_.stop()); }
  uint32_t at(int64_t nowNs) {
    device_.setNow(nowNs);
    return player_.position();
  }

  std::vector<uint8_t> ogg_;
  FakeMusicDevice device_;
  MusicPlayer player_{&device_};
};

TEST_F(PlayerClock, SmoothBetweenMeasurementsAndCapped) {
  device_.setReport({2000, 16384, 100 * kMs, true});
  EXPECT_EQ(at(100 * kMs), 2000u);
  EXPECT_EQ(at(101 * kMs), 2044u);
  EXPECT_EQ(at(102 * kMs), 2088u);
  // The worker is late: the clock runs on up to what was written, no further.
  EXPECT_EQ(at(400 * kMs), 15230u);
  EXPECT_EQ(at(900 * kMs), 16384u);
  EXPECT_EQ(at(950 * kMs), 16384u);
}

TEST_F(PlayerClock, AnUnderrunHoldsAtTheHeardEndAndGoesOnFromIt) {
  device_.setReport({15000, 16384, 0, true});
  EXPECT_EQ(at(20 * kMs), 15882u);
  // Starved: everything written has been heard; the device stands.
  device_.setReport({16384, 16384, 40 * kMs, false});
  EXPECT_EQ(at(40 * kMs), 16384u);
  EXPECT_EQ(at(300 * kMs), 16384u) << "no time passes while nothing is heard";
  // Refilled and restarted: the count goes on from the heard end, with no offset.
  device_.setReport({16384, 18432, 310 * kMs, true});
  EXPECT_EQ(at(310 * kMs), 16384u);
  EXPECT_EQ(at(320 * kMs), 16825u);
  EXPECT_EQ(player_.position(), 16825u);
}

TEST_F(PlayerClock, ASeekStartsTheClockAgainAtTheTarget) {
  device_.setReport({50000, 60000, 0, true});
  EXPECT_EQ(at(10 * kMs), 50441u);
  player_.seek(1000);
  EXPECT_EQ(at(10 * kMs), 1000u);
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
       device_.flushes.load() == 0 && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(device_.flushes.load(), 1);
  // Back from a higher count: the device's fresh measurements count from the target.
  device_.setReport({0, 16384, 20 * kMs, true});
  EXPECT_EQ(at(20 * kMs), 1000u);
  EXPECT_EQ(at(30 * kMs), 1441u);
}

}  // namespace
