// The load-time sequence with the built-in tables and eight stand-in scenes:
// the maps it makes, the shared images, no text layer, the capture before
// the warm-up, six warm-up renders per scene at times (0, 0), and one
// loading step per environment map and per scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/load_sequence.h"
#include "app/loading_screen.h"
#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "gl/gl_entry_table.h"
#include "render/environment_map.h"
#include "shaders/shader_program_table.h"
#include "shaders/uniform_bindings.h"
#include "tests/render/test_programs.h"
#include "tests/scenes/scene_test_support.h"
#include "devkit/gl_fixture.h"
#include "timeline/scene.h"

namespace {

std::vector<std::string> events;
int swaps = 0;

// Scene i plays from beat 10 i to 10 (i + 1) and logs what is asked of it.
class LoggingScene : public Scene {
 public:
  explicit LoggingScene(int index) : index(index) {
    clip.start = 10.0f * static_cast<float>(index);
    clip.end = clip.start + 10.0f;
  }
  void renderFrame(float local, float global) override {
    events.push_back("frame " + std::to_string(index) + " " + std::to_string(local) + " " + std::to_string(global));
  }
  void renderView(float, float, int32_t offscreen) override {
    events.push_back("view " + std::to_string(index) + " " + std::to_string(offscreen));
  }
  int index;
};

class LoadSequenceTest : public GlTest {
 protected:
  static void SetUpTestSuite() {
    GlTest::SetUpTestSuite();
    int32_t cursor = 0;
    shaderPrograms.build(PROGRAM_ENVIRONMENT_FILTER, cursor);
    recordUniforms(PROGRAM_ENVIRONMENT_FILTER);
    // The sequence around the filter is what is looked at here: the maps
    // are filtered at one or two samples per run (the filter has its own
    // tests).
    capFilterSamples(0.0005f);
    ensureParamSlots();
    EngineContext& context = EngineContext::instance();
    for (int i = 0; i < 8; ++i) context.scenes.push(new LoggingScene(i));
    loadingScreen.swap = [] { ++swaps; };
    loadingScreen.sleep = [](uint32_t) {};
    loadingScreen.firstLoadingFrame = false;
    installLoadingScreen();
    stepsBefore = loadingScreen.loadingStep;
    runLoadSequence();
  }
  static uint32_t stepsBefore;
};
uint32_t LoadSequenceTest::stepsBefore = 0;

// One test: the sequence runs once per process, so every check looks at
// that one run.
void checkMapsFromTheBuiltInTable() {
  SCOPED_TRACE("maps from the built-in table");
  EngineContext& context = EngineContext::instance();
  ASSERT_EQ(context.environmentMapCount(), 1);
  EnvironmentMap& map = *context.environmentMap(0);
  EXPECT_FLOAT_EQ(map.captureTime, 50.0f);
  EXPECT_FLOAT_EQ(map.capturePosition[0], -1.03904f);
  EXPECT_FLOAT_EQ(map.capturePosition[1], 1.76084f);
  EXPECT_FLOAT_EQ(map.capturePosition[2], -2.58073f);
  EXPECT_EQ(map.cubeTextures.count, ENVIRONMENT_LEVELS);
  ASSERT_NE(context.blankEnvironmentMap, nullptr);
  EXPECT_EQ(context.blankEnvironmentMap->cubeTextures.count, ENVIRONMENT_LEVELS);
  EXPECT_EQ(context.textItemCount(), 0);
  EXPECT_EQ(context.textLayerTexture, 0u);
}

void checkSharedImagesOnceWithTheirFormats() {
  SCOPED_TRACE("shared images");
  EngineContext& context = EngineContext::instance();
  const struct {
    uint32_t texture;
    GLint width, height, format;
  } images[] = {{context.scratchImage, 128, 128, GL_RGBA32F}, {context.tileCounterImage, 512, 256, GL_R32I}};
  for (const auto& image : images) {
    ASSERT_NE(image.texture, 0u);
    glBindTexture(GL_TEXTURE_2D, image.texture);
    GLint w = 0, h = 0, format = 0, filter = 0, wrap = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, &wrap);
    EXPECT_EQ(w, image.width);
    EXPECT_EQ(h, image.height);
    EXPECT_EQ(format, image.format);
    EXPECT_EQ(filter, GL_NEAREST);
    EXPECT_EQ(wrap, GL_MIRRORED_REPEAT);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  const uint32_t scratch = context.scratchImage, counter = context.tileCounterImage;
  createSharedImages();
  EXPECT_EQ(context.scratchImage, scratch);
  EXPECT_EQ(context.tileCounterImage, counter);
}

void checkCaptureThenSixWarmUpRendersPerScene() {
  SCOPED_TRACE("capture, then the warm-up");
  // The map at beat 50 captures scene 5, twice six faces, offscreen.
  std::vector<std::string> expected(12, "view 5 1");
  for (int i = 0; i < 8; ++i) {
    for (int r = 0; r < WARM_UP_RENDERS; ++r) {
      expected.push_back("frame " + std::to_string(i) + " " + std::to_string(0.0f) + " " + std::to_string(0.0f));
    }
  }
  EXPECT_EQ(events, expected);
}

// A tool's options, on a second run (which adds a second map): no warm-up
// renders; a map the cache restores is not captured, one it does not is
// captured and then given to the cache; the loading steps are the same.
std::vector<int32_t> restoreAsked, stored;
bool restoreFirstOnly(EnvironmentMap&, int32_t index) {
  restoreAsked.push_back(index);
  return index == 0;
}
void store(const EnvironmentMap&, int32_t index) { stored.push_back(index); }

void checkOptionsOnASecondRun() {
  SCOPED_TRACE("a tool's options on a second run");
  events.clear();
  const uint32_t steps = loadingScreen.loadingStep;
  LoadOptions options;
  options.warmUp = false;
  options.restoreEnvironmentMap = restoreFirstOnly;
  options.storeEnvironmentMap = store;
  runLoadSequence(options);
  ASSERT_EQ(EngineContext::instance().environmentMapCount(), 2);
  EXPECT_EQ(restoreAsked, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(stored, (std::vector<int32_t>{1}));
  EXPECT_EQ(events, std::vector<std::string>(12, "view 5 1")) << "only the second map is captured; no warm-up";
  EXPECT_EQ(loadingScreen.loadingStep - steps, 2u + 8u);
}

TEST_F(LoadSequenceTest, BuiltInTablesCaptureWarmUpAndLoadingSteps) {
  checkMapsFromTheBuiltInTable();
  checkSharedImagesOnceWithTheirFormats();
  checkCaptureThenSixWarmUpRendersPerScene();
  // One loading step per environment map and per scene.
  EXPECT_EQ(loadingScreen.loadingStep - stepsBefore, 1u + 8u);
  EXPECT_EQ(swaps, 9);
  checkOptionsOnASecondRun();
}

}  // namespace
