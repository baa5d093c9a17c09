// show_metrics: frame names to beats, the scene source, the per-frame
// measurements and the per-scene table on small synthetic frame sets, and
// a folder of PNGs read back in beat order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/show_metrics/frame_folder.h"
#include "tools/show_metrics/frame_metrics.h"
#include "tools/show_metrics/frame_names.h"
#include "tools/show_metrics/scene_table.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {
Frame solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  Frame f;
  f.width = w;
  f.height = h;
  f.rgb.resize(static_cast<size_t>(w) * h * 3);
  for (size_t i = 0; i < f.rgb.size(); i += 3) {
    f.rgb[i] = r;
    f.rgb[i + 1] = g;
    f.rgb[i + 2] = b;
  }
  return f;
}

FrameSummary summary(double beat, double luma, double change, double craft = -1) {
  FrameSummary s;
  s.beat = beat;
  s.meanLuma = luma;
  s.change = change;
  s.craftShare = craft;
  return s;
}

const std::vector<SceneRange> kTwoScenes = {{"first", 0, 8}, {"second", 8, 16}};
}  // namespace

TEST(ShowMetricsNames, BeatsFromTheRendererNames) {
  RangeTiming range;
  range.known = true;
  range.startBeat = 37.0;
  range.fps = 101.0 / 60.0 * 4.0;  // four frames per beat
  struct Case {
    const char* name;
    bool ok;
    double beat;
  } cases[] = {
      {"beat_012.png", true, 12.0},     {"beat_197.png", true, 197.0},   {"beat_012.250.png", true, 12.25},
      {"frame_00000.png", true, 37.0},  {"frame_00006.png", true, 38.5}, {"loading.png", false, 0},
      {"beat_.png", false, 0},          {"beat_12x.png", false, 0},      {"beat_012.png.txt", false, 0},
      {"frame_-0001.png", false, 0},    {"beat_1.2.3.png", false, 0},
  };
  for (const Case& c : cases) {
    double beat = -1;
    EXPECT_EQ(beatFromFrameName(c.name, range, beat), c.ok) << c.name;
    if (c.ok) {
      EXPECT_NEAR(beat, c.beat, 1e-9) << c.name;
    }
  }
  double beat = 0;
  EXPECT_FALSE(beatFromFrameName("frame_00006.png", RangeTiming{}, beat)) << "a range frame needs its start beat";
}

TEST(ShowMetricsScenes, ReadsRangesAndLeavesOutTheEndScene) {
  const char* text =
      "# comment line: scene a b 1 2\n"
      "scene end end 198 206\n\n"
      "scene ignition geometry 0 21\n"
      "  link 4 0\n"
      "scene reveal geometry 21 37\n";
  std::vector<SceneRange> scenes;
  std::string error;
  ASSERT_TRUE(parseSceneTable(text, scenes, error)) << error;
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[0].name, "ignition");
  EXPECT_EQ(scenes[1].start, 21.0);
  EXPECT_EQ(scenes[1].end, 37.0);

  for (const char* bad : {"scene x geometry 5\n", "scene x geometry 9 5\n", "scene x geometry 1 2 3\n", "# none\n"}) {
    EXPECT_FALSE(parseSceneTable(bad, scenes, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

TEST(ShowMetricsScenes, ShippedSceneSourceReads) {
  std::vector<SceneRange> scenes;
  std::string error;
  ASSERT_TRUE(readSceneTable(SHOW_SCENES_FILE, scenes, error)) << error;
  EXPECT_EQ(scenes.size(), 7u);
  EXPECT_EQ(scenes.front().start, 0.0);
  EXPECT_EQ(scenes.back().end, 198.0);
}

TEST(ShowMetricsFrames, LumaChangeAndCraftShare) {
  EXPECT_NEAR(meanLuma(solid(4, 2, 255, 255, 255)), 255.0, 1e-9);
  EXPECT_NEAR(meanLuma(solid(4, 2, 0, 255, 0)), 0.7152 * 255, 1e-9);

  Frame a = solid(10, 10, 10, 20, 30);
  Frame b = a;
  EXPECT_EQ(pictureChange(a, b), 0.0);
  b.rgb[0] = 110;  // one channel of one pixel up by 100: 100 / 300 channels
  EXPECT_NEAR(pictureChange(a, b), 100.0 / 300.0, 1e-12);
  EXPECT_LT(pictureChange(a, solid(5, 20, 10, 20, 30)), 0.0) << "different sizes are not compared";

  // The craft: pixels where the two views differ by more than the threshold
  // in any channel; small differences (a faint glow) do not count.
  Frame viewA = solid(10, 10, 50, 50, 50);
  Frame viewB = viewA;
  for (int i = 0; i < 3; ++i) viewB.rgb[i * 3 + 2] = 200;  // three craft pixels, blue only
  for (int i = 3; i < 8; ++i) viewB.rgb[i * 3] = 60;       // five pixels just off
  EXPECT_NEAR(craftShare(viewA, viewB, 24), 0.03, 1e-12);
  EXPECT_NEAR(craftShare(viewA, viewB, 5), 0.08, 1e-12);
}

TEST(ShowMetricsFrames, BlockMeansHideGrainButKeepMotion) {
  // 16x8 grey pictures: one with a checker of +-6 grain, one with a bright
  // bar moved by a whole block. Partial blocks at the edges are dropped.
  Frame grey = solid(17, 9, 100, 100, 100);
  Frame grain = grey;
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 17; ++x) {
      for (int c = 0; c < 3; ++c) grain.rgb[(y * 17 + x) * 3 + c] = static_cast<uint8_t>((x + y) % 2 ? 106 : 94);
    }
  }
  Frame blocksA = blockMeans(grey, 8), blocksB = blockMeans(grain, 8);
  EXPECT_EQ(blocksA.width, 2);
  EXPECT_EQ(blocksA.height, 1);
  EXPECT_EQ(blocksA.rgb[0], 100);
  EXPECT_GT(pictureChange(grey, grain), 5.0);
  EXPECT_EQ(pictureChange(blocksA, blocksB), 0.0);

  Frame barLeft = grey, barRight = grey;
  for (int y = 0; y < 8; ++y) {
    for (int c = 0; c < 3; ++c) {
      barLeft.rgb[(y * 17 + 2) * 3 + c] = 255;
      barRight.rgb[(y * 17 + 10) * 3 + c] = 255;
    }
  }
  EXPECT_GT(pictureChange(blockMeans(barLeft, 8), blockMeans(barRight, 8)), 15.0);
}

TEST(ShowMetricsScenesTable, HitsMedianStaticAndCraftPerScene) {
  MetricOptions options;
  options.hits = {4, 12};
  options.staticThreshold = 1.0;
  // first: a hit at 4 (change 30) over a median of 3; a static run 5..8
  // would cross the cut, so it stops at the scene's last frame 7.
  // second: the hit at 12 is small; 9..11 static (two beats).
  std::vector<FrameSummary> frames = {
      summary(0, 10, -1, 0.10), summary(1, 10, 3, 0.01), summary(2, 10, 3, 0.05), summary(3, 10, 2, 0.00),
      summary(4, 90, 30, 0.03), summary(5, 10, 4, 0.01), summary(6, 10, 0.5), summary(7, 10, 0.2),
      summary(8, 50, 0.1),      summary(9, 50, 5),       summary(10, 50, 0.3), summary(11, 50, 0.4),
      summary(12, 50, 2),       summary(13, 50, 3),
  };
  std::vector<SceneMetrics> table = measureScenes(frames, kTwoScenes, options);
  ASSERT_EQ(table.size(), 2u);
  const SceneMetrics& first = table[0];
  EXPECT_EQ(first.frames, 8);
  EXPECT_NEAR(first.meanLuma, 20.0, 1e-9);
  EXPECT_EQ(first.craftMeasured, 6);
  EXPECT_EQ(first.craftCovering, 3);  // 0.10, 0.05, 0.03 are above 2%
  EXPECT_EQ(first.maxHitChange, 30.0);
  EXPECT_EQ(first.maxHitBeat, 4.0);
  EXPECT_EQ(first.medianChange, 3.0);  // of 3 3 2 30 4 0.5 0.2
  EXPECT_EQ(first.longestStatic, 2.0);
  EXPECT_EQ(first.longestStaticStart, 5.0);

  const SceneMetrics& second = table[1];
  EXPECT_EQ(second.frames, 6);
  EXPECT_EQ(second.craftMeasured, 0);
  EXPECT_EQ(second.maxHitChange, 2.0);
  EXPECT_EQ(second.longestStatic, 2.0) << "the change into the scene's first frame crosses the cut";
  EXPECT_EQ(second.longestStaticStart, 9.0);
  EXPECT_EQ(second.medianChange, 2.0);  // of 5 0.3 0.4 2 3
}

TEST(ShowMetricsScenesTable, GapsAndHitWindow) {
  MetricOptions options;
  options.hits = {4};
  options.hitWindow = 0.5;
  options.staticThreshold = 1.0;
  // Frames a quarter beat apart with a gap of two beats between 2 and 4:
  // the change into 4 spans the gap and is not used; the hit is read at 4.25
  // (inside the window), 4.5 is outside it.
  std::vector<FrameSummary> frames = {
      summary(1.75, 0, 0.1), summary(2, 0, 0.1), summary(4, 0, 50), summary(4.25, 0, 7), summary(4.5, 0, 9),
  };
  std::vector<SceneMetrics> table = measureScenes(frames, {kTwoScenes[0]}, options);
  EXPECT_EQ(table[0].maxHitChange, 7.0);
  EXPECT_EQ(table[0].medianChange, 7.0);  // of 0.1 7 9
  EXPECT_EQ(table[0].longestStatic, 0.25);

  std::vector<SceneMetrics> empty = measureScenes({}, kTwoScenes, options);
  EXPECT_EQ(empty[1].frames, 0);
  EXPECT_LT(empty[1].medianChange, 0.0);
  EXPECT_LT(empty[1].maxHitChange, 0.0);
}

TEST(ShowMetricsFolder, ListsRendererFramesInBeatOrderAndDecodes) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "show_metrics_folder";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // beat_100 sorts before beat_012.500 by name, not by beat.
  const char* names[] = {"beat_100.png", "beat_012.500.png", "beat_012.png", "loading.png"};
  uint8_t value = 0;
  for (const char* name : names) {
    Frame f = solid(3, 2, value, value, value);
    value = static_cast<uint8_t>(value + 60);
    ASSERT_NE(stbi_write_png((dir / name).string().c_str(), 3, 2, 3, f.rgb.data(), 9), 0);
  }
  std::filesystem::path notPng = dir / "beat_050.png";
  { FILE* f = std::fopen(notPng.string().c_str(), "w"); std::fputs("not a png", f); std::fclose(f); }

  std::vector<FrameFile> files;
  int ignored = 0;
  std::string error;
  ASSERT_TRUE(listFrames(dir.string(), RangeTiming{}, files, ignored, error)) << error;
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(ignored, 1);
  EXPECT_EQ(files[0].name, "beat_012.png");
  EXPECT_EQ(files[1].name, "beat_012.500.png");
  EXPECT_EQ(files[3].name, "beat_100.png");

  Frame frame;
  ASSERT_TRUE(loadFrame((dir / "beat_012.500.png").string(), frame, error)) << error;
  EXPECT_EQ(frame.width, 3);
  EXPECT_EQ(frame.height, 2);
  EXPECT_EQ(frame.rgb[0], 60);
  EXPECT_FALSE(loadFrame(notPng.string(), frame, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(listFrames((dir / "missing").string(), RangeTiming{}, files, ignored, error));
}
