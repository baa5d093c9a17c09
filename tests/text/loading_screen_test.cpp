// Loading frames read back from a real context: the bar's squares, the
// text revealed by them, the black second at both ends and Escape.
#include <SDL2/SDL.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <string>
#include <vector>

#include "app/load_steps.h"
#include "app/loading_screen.h"
#include "app/load_tables.h"
#include "shaders/program_ids.h"
#include "devkit/gl_fixture.h"
#include "text/outline_font.h"
#include "timeline/project_data.h"

namespace {
// Brightness of the picture at (x, y) in the loading screen's 1280x720
// drawing space (y down), read from the back buffer.
int brightnessAt(int x, int y) {
  glReadBuffer(GL_BACK);
  auto p = GlTest::readPixelsRgba8(x, 719 - y, 1, 1);
  return p[0];
}

std::vector<std::string> frames;  // what each swap presented
std::vector<uint32_t> sleeps;
void recordSwap() {
  bool black = brightnessAt(246, 362) == 0 && brightnessAt(640, 356) == 0;
  frames.push_back(black ? "black" : "bar");
}
void recordSleep(uint32_t ms) { sleeps.push_back(ms); }

class LoadingScreenTest : public GlTest {
 protected:
  static void SetUpTestSuite() {
    GlTest::SetUpTestSuite();
    createOutlineFonts();
    installLoadingScreen();  // as the start-up does after the fonts
  }
  void SetUp() override {
    GlTest::SetUp();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    frames.clear();
    sleeps.clear();
    loadingScreen.swap = recordSwap;
    loadingScreen.sleep = recordSleep;
  }
};
}  // namespace

// The total summed from the load-step table is the fixed formula: 29 (the
// step after the fonts and one per program) + maps + 2 x scenes + text items.
TEST_F(LoadingScreenTest, StepTotalCountsTheProjectsScenes) {
  EXPECT_EQ(1 + SHADER_BUILD_LOADING_STEPS, 29);
  EXPECT_EQ(loadingStepTotal(), 29u + environmentMapTableCount + 2u * projectWords[0] + textItemTableCount);
  EXPECT_EQ(loadingStepTotal(), 46u);  // as shipped: 8 scenes, 1 map, no text
  EXPECT_EQ(loadingStepsThrough(LOAD_SHADER_BUILD + 1), 29u);
  EXPECT_EQ(loadingStepsThrough(LOAD_STEP_COUNT), loadingStepTotal());
}

TEST_F(LoadingScreenTest, BarLightsSquaresUpToTheProgress) {
  // Row y = 362.5 lies under the glyphs' baseline, so only squares show.
  drawLoadingFrame(0, 46);
  EXPECT_NEAR(brightnessAt(246, 362), 191, 2) << "square 0 lit at 0.75";
  EXPECT_EQ(brightnessAt(260, 362), 0) << "squares 1 and 2 still black";


  // The dark glyphs' smoothed edges may reach this row: "black" allows
  // their 0.01 grey.
  drawLoadingFrame(45, 46);
  EXPECT_NEAR(brightnessAt(400, 362), 227, 2) << "square 22 at 0.89: brighter towards the middle";
  EXPECT_GT(brightnessAt(1030, 362), 150) << "square 112 lit";
  EXPECT_LE(brightnessAt(1050, 362), 3) << "squares 113 and 114 black";
  EXPECT_EQ(brightnessAt(1200, 362), 0) << "right of the band";
  EXPECT_EQ(brightnessAt(640, 340), 0) << "above the band";
}

TEST_F(LoadingScreenTest, TextShowsDarkInsideTheLitBand) {
  drawLoadingFrame(45, 46);
  glReadBuffer(GL_BACK);
  auto band = readPixelsRgba8(410, 719 - 360, 600, 10);  // y 351 … 360, x 410 … 1009
  int dark = 0, lit = 0;
  for (size_t i = 0; i < band.size(); i += 4) (band[i] < 40 ? dark : lit)++;
  EXPECT_GT(dark, 600) << "glyph pixels";
  EXPECT_GT(lit, 600) << "lit squares between the glyphs";
}

TEST_F(LoadingScreenTest, FirstStepOpensWithABlackSecond) {
  loadingScreen.loadingStep = 0;
  loadingScreen.firstLoadingFrame = true;
  advanceLoading();
  EXPECT_EQ(frames, (std::vector<std::string>{"black", "bar"}));
  EXPECT_EQ(sleeps, std::vector<uint32_t>{1000});
  EXPECT_EQ(loadingScreen.loadingStep, 1u);
  advanceLoading();
  EXPECT_EQ(frames.size(), 3u);  // no second black frame
}

TEST_F(LoadingScreenTest, LastStepClosesWithASecondAndEightBlackFrames) {
  loadingScreen.firstLoadingFrame = false;
  loadingScreen.loadingStep = 45;
  advanceLoading();
  std::vector<std::string> expected{"bar"};
  expected.insert(expected.end(), 8, "black");
  EXPECT_EQ(frames, expected);
  EXPECT_EQ(sleeps, std::vector<uint32_t>{1000});
}

TEST_F(LoadingScreenTest, EscapeDuringLoadingEndsTheProcess) {
  // The child runs this test alone in a fresh process: GL driver threads do
  // not survive a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  loadingScreen.firstLoadingFrame = false;
  EXPECT_EXIT(
      {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&key);
        advanceLoading();
        std::exit(3);  // not reached
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(LoadingScreenTest, HalfwayFrameIsWrittenForALook) {
  // loading_halfway.png in the test's working folder: the picture a viewer
  // sees halfway through loading.
  drawLoadingFrame(23, 46);
  glReadBuffer(GL_BACK);
  auto pixels = readPixelsRgba8(0, 0, 1280, 720);
  stbi_flip_vertically_on_write(1);
  ASSERT_TRUE(stbi_write_png("loading_halfway.png", 1280, 720, 4, pixels.data(), 1280 * 4));
  EXPECT_GT(brightnessAt(400, 362), 200);
  EXPECT_LE(brightnessAt(700, 362), 3);
}
