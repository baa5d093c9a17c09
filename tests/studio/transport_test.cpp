// The transport on its own: every move from a table of (start beat, move,
// expected beat), the loop cycle and its wrap, speeds and the end.
#include <gtest/gtest.h>

#include <functional>

#include "studio/transport.h"

namespace {
// Checks beat positions, speed, looping and the jump count, with a fresh transport of 198 beats
// and seven scene starts for each table case or test. A test seeks to its start beat, then applies
// moves or passes elapsed seconds to advance, and reads the state back. Durations are written as
// beats * 60 / 101 because one beat at speed 1 lasts 60/101 seconds.
Transport showTransport() { return Transport(198.0f, {0.0f, 21.0f, 37.0f, 69.0f, 101.0f, 133.0f, 180.0f}); }

struct MoveCase {
  const char* name;
  float from;
  std::function<void(Transport&)> move;
  float expected;
};

TEST(Transport, MovesLandOnTheGridAndStayInsideTheShow) {
  const MoveCase cases[] = {
      {"right from a grid line", 12.0f, [](Transport& t) { t.step(1.0f); }, 13.0f},
      {"right from between lines", 12.4f, [](Transport& t) { t.step(1.0f); }, 13.0f},
      {"left from between lines", 12.4f, [](Transport& t) { t.step(-1.0f); }, 12.0f},
      {"left from a grid line", 12.0f, [](Transport& t) { t.step(-1.0f); }, 11.0f},
      {"left at the start", 0.0f, [](Transport& t) { t.step(-1.0f); }, 0.0f},
      {"bar up from inside a bar", 13.5f, [](Transport& t) { t.stepBars(1); }, 16.0f},
      {"bar down from inside a bar", 13.5f, [](Transport& t) { t.stepBars(-1); }, 12.0f},
      {"bar down from a bar line", 12.0f, [](Transport& t) { t.stepBars(-1); }, 8.0f},
      {"bar up past the end", 197.0f, [](Transport& t) { t.stepBars(1); }, 198.0f},
      {"next scene start", 22.0f, [](Transport& t) { t.nextSceneStart(); }, 37.0f},
      {"next scene from a start", 21.0f, [](Transport& t) { t.nextSceneStart(); }, 37.0f},
      {"next scene after the last", 185.0f, [](Transport& t) { t.nextSceneStart(); }, 198.0f},
      {"previous scene start", 40.0f, [](Transport& t) { t.previousSceneStart(); }, 37.0f},
      {"previous scene from a start", 37.0f, [](Transport& t) { t.previousSceneStart(); }, 21.0f},
      {"home", 120.0f, [](Transport& t) { t.home(); }, 0.0f},
      {"seek below zero", 10.0f, [](Transport& t) { t.seek(-5.0f); }, 0.0f},
      {"seek past the end", 10.0f, [](Transport& t) { t.seek(400.0f); }, 198.0f},
  };
  for (const MoveCase& c : cases) {
    Transport t = showTransport();
    t.seek(c.from);
    // Read after the seek that sets up the case, so only the move under test can raise the count.
    // The count must rise even when the beat stays put, as in a step left from 0.
    const uint32_t jumps = t.jumps();
    c.move(t);
    EXPECT_FLOAT_EQ(t.beat(), c.expected) << c.name;
    EXPECT_GT(t.jumps(), jumps) << c.name << ": a move is a jump the music must follow";
  }
}

TEST(Transport, PlaysAtItsSpeedAndPauseHoldsTheBeat) {
  Transport t = showTransport();
  t.seek(10.0f);
  t.advance(1.0);
  EXPECT_FLOAT_EQ(t.beat(), 10.0f) << "paused: wall-clock time does not move the beat";
  t.togglePlay();
  t.advance(60.0 / 101.0);  // one beat of wall-clock time
  EXPECT_NEAR(t.beat(), 11.0f, 1e-4f);
  EXPECT_TRUE(t.musicAudible());
  t.slower();
  t.slower();
  EXPECT_DOUBLE_EQ(t.speed(), 0.25);
  EXPECT_FALSE(t.musicAudible()) << "the music is muted away from speed 1";
  // Four beats of wall-clock time at speed 1/4 move the show one beat, from 11 to 12.
  t.advance(4.0 * 60.0 / 101.0);
  EXPECT_NEAR(t.beat(), 12.0f, 1e-4f);
  t.slower();
  EXPECT_DOUBLE_EQ(t.speed(), 0.25) << "1/4 is the slowest";
  for (int i = 0; i < 5; ++i) t.faster();
  EXPECT_DOUBLE_EQ(t.speed(), 2.0) << "2 is the fastest";
  t.togglePlay();
  EXPECT_FALSE(t.musicAudible());
}

TEST(Transport, LoopCyclesFourEightSixteenOffAndWrapsAtItsEnd) {
  Transport t = showTransport();
  t.seek(21.5f);
  const int expected[] = {4, 8, 16, 0, 4};
  // A loop starts at the multiple of its length at or below the beat: from 21.5, length 4 gives
  // 20, while 8 and 16 both give 16. The 0 for the off state is a filler that is not compared.
  const float starts[] = {20.0f, 16.0f, 16.0f, 0.0f, 20.0f};
  // The fifth press goes round from off to 4 again, which leaves the loop over 20..24 that the
  // wrap below needs.
  for (int i = 0; i < 5; ++i) {
    t.cycleLoop();
    EXPECT_EQ(t.loopLength(), expected[i]) << "press " << i + 1;
    if (expected[i]) {
      EXPECT_FLOAT_EQ(t.loopStart(), starts[i]) << "press " << i + 1;
    }
  }
  // A 4-beat loop over beats 20..24: playing from 21.5 for 3 beats wraps
  // to 20.5 and jumps (so the music is moved back with it).
  t.setPlaying(true);
  const uint32_t jumps = t.jumps();
  t.advance(3.0 * 60.0 / 101.0);
  EXPECT_NEAR(t.beat(), 20.5f, 1e-3f);
  EXPECT_GT(t.jumps(), jumps);
  // The music clock reporting a beat past the end wraps the same way.
  t.follow(24.25f);
  // 24.25 is 0.25 past the loop end, and that excess carries over to 20.25.
  EXPECT_NEAR(t.beat(), 20.25f, 1e-4f);
}

TEST(Transport, PlayingStopsAtTheEndOfTheShow) {
  Transport t = showTransport();
  t.seek(197.5f);
  t.setPlaying(true);
  // Ten seconds are about 16.8 beats, far more than the half beat left, so the beat must be held
  // at 198 and playing switched off.
  t.advance(10.0);
  EXPECT_FLOAT_EQ(t.beat(), 198.0f);
  EXPECT_FALSE(t.playing());
}
}  // namespace
