// The show always ends (code 0): when a frame's time jumps past the end
// scene's whole range, and when the music has played every frame it holds
// and the clock stands still before the end scene.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include "app/main_loop.h"
#include "audio/music_player.h"
#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "tests/audio/ogg_encoder.h"
#include "timeline/scene.h"

namespace {

// Says on stderr which beat it drew, so the death tests can see the frames
// that ran before the end.
class PlainScene : public Scene {
 public:
  void renderView(float, float global, int32_t) override { std::fprintf(stderr, "drew %.2f\n", global); }
};

// The shipped layout: the show's scenes up to beat 198, the end scene from
// 198 to 206 (the end of the music).
void addShowScenes() {
  EngineContext& context = EngineContext::instance();
  Scene* show = new PlainScene();
  show->clip.start = 0.0f;
  show->clip.end = 198.0f;
  Scene* end = createEndScene();
  end->clip.start = 198.0f;
  end->clip.end = 206.0f;
  context.scenes.push(show);
  context.scenes.push(end);
  context.params.addParam(1);
}

uint32_t samplesAt(double beats) { return static_cast<uint32_t>(beats * SAMPLES_PER_BEAT); }

// Frames at the given clock readings; exit code 3 if the show is still on.
[[noreturn]] void playFrames(std::initializer_list<uint32_t> positions) {
  for (uint32_t position : positions) {
    musicPlayer.setManualClockSamples(position);
    stepShowFrame();
  }
  std::fflush(stderr);
  _exit(3);
}

TEST(ShowEndDeathTest, AFrameThatJumpsPastTheEndSceneEndsTheShow) {
  addShowScenes();
  // The last picture, then a slow frame lands at the music's end (206),
  // beyond the end scene's range.
  EXPECT_EXIT(playFrames({samplesAt(197.9), samplesAt(206.0)}), ::testing::ExitedWithCode(0), "drew 197.90");
  EXPECT_EXIT(playFrames({samplesAt(150.0), samplesAt(1000.0)}), ::testing::ExitedWithCode(0), "drew 150.00");
  // Before the end scene the show goes on.
  EXPECT_EXIT(playFrames({samplesAt(197.9), samplesAt(197.99)}), ::testing::ExitedWithCode(3), "drew 197.99");
  EngineContext::instance().scenes.clear();
}

TEST(ShowEndDeathTest, MusicThatRunsOutBeforeTheEndSceneEndsTheShow) {
  // Music that holds 150 beats (a short file, or decoding that stopped at a
  // damaged page): the clock stops at its last frame, far before beat 198.
  const int32_t frames = static_cast<int32_t>(samplesAt(150.0));
  auto play = [frames](uint32_t last) {
    addShowScenes();
    const std::vector<uint8_t> ogg = encodeOggVorbis(1, std::vector<int16_t>(static_cast<size_t>(frames)));
    if (!musicPlayer.loadFromMemory(ogg.data(), ogg.size())) _exit(4);
    std::fprintf(stderr, "holds %d frames\n", musicPlayer.totalFrames());
    playFrames({samplesAt(149.0), last, last});
  };
  EXPECT_EXIT(play(static_cast<uint32_t>(frames)), ::testing::ExitedWithCode(0), "drew 149.00");
  // One frame short of the end the show still plays.
  EXPECT_EXIT(play(static_cast<uint32_t>(frames) - 1000), ::testing::ExitedWithCode(3), "drew 149.96");
}

}  // namespace
