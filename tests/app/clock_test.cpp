// Device position to demo time.
#include <gtest/gtest.h>

#include "core/demo_globals.h"

TEST(DemoClock, SamplesToBeats) {
  struct Case {
    uint32_t samples;
    float low, high;
  } cases[] = {
      {0u, 0.0f, 0.0f},
      {26198u, 0.99999f, 1.0f},  // just under one beat
      {26199u, 1.0f, 1.00004f},
      {261980u, 9.9999f, 10.0001f},
      {0x80000000u, 81971.0f, 81972.0f},  // 2^31 converts as unsigned
      {0xFFFFFFFFu, 163942.0f, 163943.0f},
  };
  for (const Case& c : cases) {
    float beats = beatsFromSamples(c.samples);
    EXPECT_GE(beats, c.low) << c.samples;
    EXPECT_LE(beats, c.high) << c.samples;
    if (c.samples == 26198u) {
      EXPECT_LT(beats, 1.0f);
    }
  }
  EXPECT_EQ(SAMPLES_PER_BEAT, 26198.01953125f);
  // The division runs in double precision and is rounded once to f32.
  EXPECT_EQ(beatsFromSamples(100000u), static_cast<float>(100000.0 / 26198.01953125));
}
