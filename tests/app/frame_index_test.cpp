// One frame of the show: the scene sees frameIndex 0 on the first frame and
// 1 on the second, and this frame's values become the previous values.
#include <gtest/gtest.h>

#include <vector>

#include "app/main_loop.h"
#include "audio/music_player.h"
#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "timeline/scene.h"

namespace {
std::vector<int32_t> seenFrameIndices;
std::vector<float> seenTimes;

class RecordingScene : public Scene {
 public:
  void renderFrame(float, float global) override {
    seenFrameIndices.push_back(frameIndex);
    seenTimes.push_back(global);
  }
  void renderView(float, float, int32_t) override {}
};
}  // namespace

TEST(ShowFrame, FirstFrameRunsWithFrameIndexZeroAndKeepsTheValues) {
  EngineContext& context = EngineContext::instance();
  RecordingScene scene;
  scene.clip.start = 0.0f;
  scene.clip.end = 1000.0f;
  context.scenes.push(&scene);
  context.params.addParam(1);
  context.params.values[0] = 0.25f;

  musicPlayer.setManualClockSamples(261980);  // about ten beats
  renderShowFrame();
  renderShowFrame();

  EXPECT_EQ(seenFrameIndices, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(frameIndex, 2);
  ASSERT_EQ(seenTimes.size(), 2u);
  EXPECT_NEAR(seenTimes[0], 10.0f, 1e-4f);
  EXPECT_EQ(demoTime, seenTimes[1]);
  ASSERT_EQ(context.params.previousValues.count, context.params.values.count);
  EXPECT_EQ(context.params.previousValues[0], context.params.values[0]);
  context.scenes.clear();
}
