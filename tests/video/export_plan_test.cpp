// The frame, sample and chunk arithmetic of an export.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/video_export/export_plan.h"

namespace {
constexpr double kBps = 101.0 / 60.0;

TEST(ExportPlan, FrameCountsOfRanges) {
  struct Case {
    double start, end;
    int fps;
    int64_t frames;
  } cases[] = {
      {40.0, 40.0 + 2.0 * kBps, 30, 60},  // two seconds exactly
      {40.0, 43.366667, 30, 60},          // the same typed to six digits (a hair past)
      {40.0, 43.366666, 30, 60},          // and a hair short: the last frame still starts before the end
      {0.0, 198.0, 30, 3529},             // the whole show: 117.624 s
      {60.0, 68.0, 60, 286},              // 4.752 s at 60 fps: frame 285 starts at 4.75 s
      {10.0, 10.0, 30, 0},
      {10.0, 9.0, 30, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frameCount(ExportSpan{c.start, c.end, c.fps}), c.frames) << c.start << ":" << c.end << " @" << c.fps;
  }
}

TEST(ExportPlan, TheShowEndsAtItsEndSceneOrWhereTheMusicRunsOut) {
  const struct {
    bool hasEndScene;
    double endSceneStart, lastSceneEnd;
    int64_t musicFrames;
    double end;
  } cases[] = {
      {true, 198.0, 200.0, 5398012, 198.0},    // the shipped show: its music lasts 206.05 beats
      {true, 198.0, 200.0, 0, 198.0},          // no music: the scenes alone
      {false, 0.0, 200.0, 0, 200.0},           // no end scene: the last scene's end
      {true, 198.0, 200.0, 2619802, 100.0},    // music of 100 beats: the clock stops there
      {false, 0.0, 200.0, 2619802, 100.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(showEndBeat(c.hasEndScene, c.endSceneStart, c.lastSceneEnd, c.musicFrames), c.end, 1e-4)
        << c.musicFrames << " music frames";
  }
}

TEST(ExportPlan, FrameBeatsAndClockFollowTheFrameRate) {
  ExportSpan whole{0.0, 198.0, 60};
  // Frame i shows beat i x (101/60) / fps; the clock is the first sample at
  // or past it (26198.02 samples per beat, the engine's f32 constant).
  for (int64_t i : {0, 1, 59, 60, 7000}) {
    double beat = static_cast<double>(i) * kBps / 60.0;
    EXPECT_DOUBLE_EQ(beatOfFrame(whole, i), beat);
    EXPECT_EQ(clockSamplesForBeat(beat), static_cast<uint32_t>(std::ceil(beat * 26198.01953125 - 1e-6)));
  }
  ExportSpan range{60.0, 68.0, 60};
  EXPECT_DOUBLE_EQ(beatOfFrame(range, 0), 60.0);
  EXPECT_NEAR(beatOfFrame(range, 60), 60.0 + kBps, 1e-12);
  EXPECT_EQ(clockSamplesForBeat(0.0), 0u);
  EXPECT_EQ(clockSamplesForBeat(1.0), 26199u);
}

TEST(ExportPlan, SoundCoversTheFramesWritten) {
  ExportSpan span{40.0, 50.0, 30};
  // 40 beats = 23.7624 s.
  EXPECT_EQ(audioStartSample(span, 44100), std::llround(40.0 / kBps * 44100.0));
  EXPECT_EQ(audioSampleCount(span, 60, 44100), 88200);
  EXPECT_EQ(audioSampleCount(span, 1, 44100), 1470);
  EXPECT_EQ(audioSampleCount(ExportSpan{0.0, 1.0, 60}, 7, 44100), 5145);
}

TEST(ExportPlan, ChunksTileTheFramesAndStartTheirLeadInEarly) {
  ExportSpan span{40.0, 70.0, 30};  // 535 frames; beat 40 lies 712 frames after beat 0
  const int64_t frames = frameCount(span);
  for (int64_t lead : {int64_t{0}, int64_t{8}, kDefaultLeadInFrames}) {
    for (int jobs : {1, 2, 3, 7}) {
      std::vector<Chunk> chunks = splitIntoChunks(span, frames, jobs, lead);
      ASSERT_EQ(static_cast<int>(chunks.size()), jobs);
      int64_t next = 0;
      for (size_t k = 0; k < chunks.size(); ++k) {
        EXPECT_EQ(chunks[k].firstFrame, next) << "jobs " << jobs << " chunk " << k;
        EXPECT_GT(chunks[k].endFrame, chunks[k].firstFrame);
        EXPECT_LE(chunks[k].endFrame - chunks[k].firstFrame, frames / jobs + 1);
        EXPECT_EQ(chunks[k].leadFrames, k == 0 ? 0 : lead) << "jobs " << jobs << " chunk " << k;
        next = chunks[k].endFrame;
      }
      EXPECT_EQ(next, frames);
    }
  }
}

TEST(ExportPlan, ChunkLeadStopsAtBeatZeroAndChunksNeverOutnumberFrames) {
  ExportSpan span{0.0, 3.0, 30};  // 54 frames, the second chunk from frame 27 (beat 1.515)
  std::vector<Chunk> chunks = splitIntoChunks(span, frameCount(span), 2, kDefaultLeadInFrames);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[1].firstFrame, 27);
  EXPECT_EQ(chunks[1].leadFrames, 27);  // back to beat 0, not the whole lead-in
  EXPECT_EQ(splitIntoChunks(ExportSpan{0.0, 0.1, 30}, 2, 4, 8).size(), 2u);
  EXPECT_TRUE(splitIntoChunks(span, 0, 4, 8).empty());
}

TEST(ExportPlan, DownbeatFramesFallOnBeatsOneFiveNine) {
  ExportSpan show{0.0, 198.0, 30};
  std::vector<int64_t> bars = downbeatFrames(show, frameCount(show));
  ASSERT_EQ(bars.size(), 50u);  // beats 1, 5, ..., 197
  EXPECT_EQ(bars[0], std::llround(1.0 / (kBps / 30.0)));
  EXPECT_EQ(bars[1], std::llround(5.0 / (kBps / 30.0)));
  EXPECT_EQ(bars.back(), std::llround(197.0 / (kBps / 30.0)));
  ExportSpan range{60.0, 68.0, 60};
  std::vector<int64_t> two = downbeatFrames(range, frameCount(range));
  ASSERT_EQ(two.size(), 2u);  // beats 61 and 65
  EXPECT_EQ(two[0], std::llround(1.0 / (kBps / 60.0)));
  // No downbeat inside: the first frame stands for the range.
  ExportSpan inside{2.0, 4.0, 30};
  EXPECT_EQ(downbeatFrames(inside, frameCount(inside)), std::vector<int64_t>{0});
  EXPECT_EQ(frameNearestBeat(range, frameCount(range), 59.0), -1);
  EXPECT_EQ(frameNearestBeat(range, frameCount(range), 68.5), -1);
}
}  // namespace
