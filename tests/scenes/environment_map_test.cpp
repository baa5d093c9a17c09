// Environment maps on the headless context with the show's filter program:
// cube sizes and formats, clearing, the six-face capture (temporary screen
// size, camera slots, the fresh texture, the second capture that sees the
// first filtering), plain and separate filtering, the whole precalculation
// and the unit binding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/demo_globals.h"
#include "core/load_progress.h"
#include "core/engine_context.h"
#include "gl/gl_entry_table.h"
#include "seam/window.h"
#include "render/environment_map.h"
#include "shaders/shader_program_table.h"
#include "shaders/uniform_bindings.h"
#include "tests/render/test_programs.h"
#include "tests/scenes/scene_test_support.h"
#include "devkit/gl_fixture.h"
#include "timeline/scene.h"

namespace {

const float kGrey = 0.375f;

// State is noted during the call because the capture changes it between faces and restores it
// afterwards, when it could no longer be observed.
struct CaptureCall {
  float local, global;
  int32_t offscreen;
  int32_t width, height;
  float camera[10];  // slots 20 to 29
  GLint attachment;  // the texture drawn into
  uint32_t level0;   // what cube map 0 named meanwhile
  float level1Seen;  // red of cube map 1 where the scene would sample it
};

// Draws a constant grey into whatever it is given and records the call.
class RecordingScene : public Scene {
 public:
  EnvironmentMap* map = nullptr;
  std::vector<CaptureCall> calls;
  void renderView(float local, float global, int32_t offscreen) override {
    CaptureCall call{};
    call.local = local;
    call.global = global;
    call.offscreen = offscreen;
    call.width = screenWidth;
    call.height = screenHeight;
    const float* values = EngineContext::instance().params.values.items;
    for (int i = 0; i < 10; ++i) call.camera[i] = values[20 + i];
    // The entry point is fetched on the first call and kept in a static, so a GL context must be
    // current by then.
    static auto attachmentParameter = reinterpret_cast<PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC>(
        platformGetProcAddress("glGetFramebufferAttachmentParameteriv"));
    attachmentParameter(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &call.attachment);
    call.level0 = map->cubeTextures.items[0];
    // Read before the clear below, so it shows what the previous filtering left in cube map 1. The
    // map pointer must be set before the first view.
    call.level1Seen = cubeTexel(map->cubeTextures.items[1], GL_TEXTURE_CUBE_MAP_POSITIVE_Z, 0)[0];
    calls.push_back(call);
    // A uniform face keeps the same value at every mip level, and 0.375 is exact in binary
    // floating point.
    glClearColor(kGrey, kGrey, kGrey, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  static std::vector<float> cubeTexel(uint32_t texture, GLenum face, int32_t level) {
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
    GLint w = 0;
    glGetTexLevelParameteriv(face, level, GL_TEXTURE_WIDTH, &w);
    std::vector<float> pixels(static_cast<size_t>(w) * w * 4);
    glGetTexImage(face, level, GL_RGBA, GL_FLOAT, pixels.data());
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    // Index of the centre texel: for w = 512 it is (256 * 512 + 256) * 4 = 525,312, and for a 1 x
    // 1 level it is 0. Faces are square, so the width serves for both sides.
    size_t centre = (static_cast<size_t>(w / 2) * w + w / 2) * 4;
    return {pixels[centre], pixels[centre + 1], pixels[centre + 2], pixels[centre + 3]};
  }
};

// Every level of the map: its face size and the number of levels GL holds.
void expectCompleteChains(const EnvironmentMap& map) {
  const int32_t sizes[ENVIRONMENT_LEVELS] = {512, 256, 128, 64, 64, 64, 32, 32, 32, 32, 32};
  ASSERT_EQ(map.cubeTextures.count, ENVIRONMENT_LEVELS);
  for (int32_t level = 0; level < ENVIRONMENT_LEVELS; ++level) {
    EXPECT_EQ(map.cubeSizes.items[level], sizes[level]);
    glBindTexture(GL_TEXTURE_CUBE_MAP, map.cubeTextures.items[level]);
    GLint width = 0, format = 0, last = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    // A full chain ends in a 1 x 1 level at log2 of the size: level 9 for 512, level 6 for 64. If
    // that level was never made, the width queried below would not be 1.
    const int32_t lastLevel = static_cast<int32_t>(std::log2(static_cast<float>(sizes[level])));
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, lastLevel, GL_TEXTURE_WIDTH, &last);
    EXPECT_EQ(width, sizes[level]);
    EXPECT_EQ(format, GL_RGBA32F);
    EXPECT_EQ(last, 1) << "level " << level;
  }
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

// The one-slot parameter at `slot` (ensureParamSlots makes one per slot).
void setInitialValue(int32_t slot, float value) {
  DynArray<float>& initial = EngineContext::instance().params.descriptor(slot).initialValues;
  // The parameter may have no initial value yet, and items[0] exists only after a push.
  if (initial.count == 0) initial.push(0.0f);
  initial.items[0] = value;
}

class EnvironmentMapTest : public GlTest {
 protected:
  static void SetUpTestSuite() {
    GlTest::SetUpTestSuite();
    // The base suite set-up runs first, because building the program needs the GL context.
    int32_t cursor = 0;
    shaderPrograms.build(PROGRAM_ENVIRONMENT_FILTER, cursor);
    recordUniforms(PROGRAM_ENVIRONMENT_FILTER);
    ensureParamSlots();
  }

  void SetUp() override {
    GlTest::SetUp();
    // Differs from the 512 x 512 face size, so a capture that failed to restore the screen size
    // would be noticed.
    screenWidth = 320;
    screenHeight = 180;
    EngineContext& context = EngineContext::instance();
    context.scenes.clear();
    scene = new RecordingScene();
    // The capture time 50 falls inside 40 to 60, which gives a local time of 50 - 40 = 10.
    scene->clip.start = 40.0f;
    scene->clip.end = 60.0f;
    context.scenes.push(scene);
    // Evaluation resets slot 20 to 3.0 and the field of view to 60.
    setInitialValue(20, 3.0f);
    setInitialValue(29, 60.0f);
    map = new EnvironmentMap();
    const float position[3] = {-1.03904f, 1.76084f, -2.58073f};
    map->setCapture(50.0f, position);
    scene->map = map;
  }

  void TearDown() override {
    if (fewSamples) capFilterSamples(0.0f);
    screenWidth = 1280;
    screenHeight = 720;
    GlTest::TearDown();
  }

  // The show's filter program at a sample count of one or two per run (see
  // capFilterSamples): for the tests of the order and the parts of the
  // precalculation.
  void useFewFilterSamples() {
    capFilterSamples(0.0005f);
    fewSamples = true;
  }

  RecordingScene* scene = nullptr;
  EnvironmentMap* map = nullptr;
  bool fewSamples = false;
};

TEST_F(EnvironmentMapTest, CreateTexturesOnceClearedToOpaqueBlack) {
  map->createTextures();
  // The names are copied out so that the second createTextures call can be shown to keep the same
  // objects.
  std::vector<uint32_t> names(map->cubeTextures.items, map->cubeTextures.items + map->cubeTextures.count);
  const uint32_t framebuffers[2] = {map->captureFramebuffer, map->filterFramebuffer};
  map->createTextures();
  ASSERT_EQ(map->cubeTextures.count, ENVIRONMENT_LEVELS);
  for (int32_t level = 0; level < ENVIRONMENT_LEVELS; ++level) EXPECT_EQ(map->cubeTextures.items[level], names[level]);
  EXPECT_EQ(map->captureFramebuffer, framebuffers[0]);
  EXPECT_EQ(map->filterFramebuffer, framebuffers[1]);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_CUBE_MAP_SEAMLESS));
  expectCompleteChains(*map);
  for (const CubeFace& face : CUBE_FACES) {
    // Cube map 4 is 64 wide, so its level 2 is 16 wide; reading there shows that the clear reached
    // the smaller mip levels too.
    std::vector<float> texel = RecordingScene::cubeTexel(map->cubeTextures.items[4], face.target, 2);
    EXPECT_EQ(texel, (std::vector<float>{0.0f, 0.0f, 0.0f, 1.0f}));
  }
}

TEST_F(EnvironmentMapTest, CaptureRendersSixFacesAtTheFaceSizeAndRestores) {
  map->createTextures();
  const uint32_t previous = map->cubeTextures.items[0];
  // A marker that evaluation has to replace: if the parameters were not evaluated again after the
  // capture, slot 20 would not end at its initial 3.0.
  EngineContext::instance().params.values.items[20] = 77.0f;
  map->capture();
  ASSERT_EQ(scene->calls.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    const CaptureCall& call = scene->calls[i];
    const CubeFace& face = CUBE_FACES[i];
    EXPECT_FLOAT_EQ(call.local, 10.0f);
    EXPECT_FLOAT_EQ(call.global, 50.0f);
    EXPECT_EQ(call.offscreen, 1);
    EXPECT_EQ(call.width, 512);
    EXPECT_EQ(call.height, 512);
    for (int c = 0; c < 3; ++c) {
      // The ten recorded values follow slots 20 to 29: position in 0 to 2, forward in 3 to 5, up
      // in 6 to 8 and field of view in 9.
      EXPECT_FLOAT_EQ(call.camera[c], map->capturePosition[c]);
      EXPECT_FLOAT_EQ(call.camera[3 + c], face.forward[c]) << i;
      EXPECT_FLOAT_EQ(call.camera[6 + c], face.up[c]) << i;
    }
    EXPECT_FLOAT_EQ(call.camera[9], 90.0f);
    // Drawn into a fresh texture while cube map 0 still names the old one.
    EXPECT_EQ(call.level0, previous);
    EXPECT_NE(static_cast<uint32_t>(call.attachment), previous);
  }
  EXPECT_EQ(map->cubeTextures.items[0], static_cast<uint32_t>(scene->calls[0].attachment));
  // The replaced texture must be deleted, not just dropped from the list, or each capture would
  // leak a cube map.
  EXPECT_FALSE(glIsTexture(previous));
  EXPECT_EQ(screenWidth, 320);
  EXPECT_EQ(screenHeight, 180);
  const float* values = EngineContext::instance().params.values.items;
  EXPECT_FLOAT_EQ(values[20], 3.0f);  // evaluated at the capture time again
  EXPECT_FLOAT_EQ(values[29], 60.0f);
  for (const CubeFace& face : CUBE_FACES) {
    // Level 9 of a 512 map is its single texel, which is grey only if the mip chain was rebuilt
    // from the captured face.
    std::vector<float> texel = RecordingScene::cubeTexel(map->cubeTextures.items[0], face.target, 9);
    EXPECT_NEAR(texel[0], kGrey, 1e-6f);  // faces captured, mip chain made
  }
}

TEST_F(EnvironmentMapTest, CaptureAndFilterSecondCaptureSeesTheFirstFiltering) {
  useFewFilterSamples();
  map->captureAndFilter();
  ASSERT_EQ(scene->calls.size(), 12u);
  for (size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(scene->calls[i].level1Seen, 0.0f) << i;
  for (size_t i = 6; i < 12; ++i) EXPECT_NEAR(scene->calls[i].level1Seen, kGrey, 0.02f) << i;
  expectCompleteChains(*map);
  // A constant surrounding stays that constant at every roughness.
  for (int32_t level = 1; level < ENVIRONMENT_LEVELS; ++level) {
    for (const CubeFace& face : CUBE_FACES) {
      std::vector<float> texel = RecordingScene::cubeTexel(map->cubeTextures.items[level], face.target, 0);
      EXPECT_NEAR(texel[1], kGrey, 0.02f) << "level " << level;
    }
  }
}

TEST_F(EnvironmentMapTest, SeparateFilterUsesEachLevelsOwnContentAndDeletesIt) {
  useFewFilterSamples();  // constant sources: the sample count does not matter
  map->createTextures();
  fillCube(*map, 0, 0.8f);
  for (int32_t level = 1; level < ENVIRONMENT_LEVELS; ++level) fillCube(*map, level, 0.2f);
  std::vector<uint32_t> before(map->cubeTextures.items, map->cubeTextures.items + ENVIRONMENT_LEVELS);
  map->filter(0.2f, true);
  EXPECT_EQ(map->cubeTextures.items[0], before[0]);
  for (int32_t level = 1; level < ENVIRONMENT_LEVELS; ++level) {
    EXPECT_FALSE(glIsTexture(before[level])) << level;
    EXPECT_NE(map->cubeTextures.items[level], before[level]);
    std::vector<float> texel = RecordingScene::cubeTexel(map->cubeTextures.items[level], CUBE_FACES[2].target, 0);
    EXPECT_NEAR(texel[0], 0.2f, 0.01f) << level;
  }
  map->filter(0.02f, false);  // now from cube map 0 (a constant source: the strength does not matter)
  for (int32_t level = 1; level < ENVIRONMENT_LEVELS; ++level) {
    std::vector<float> texel = RecordingScene::cubeTexel(map->cubeTextures.items[level], CUBE_FACES[2].target, 0);
    EXPECT_NEAR(texel[0], 0.8f, 0.02f) << level;
  }
  expectCompleteChains(*map);
}

// Level 0 of every face of `texture` as texels.
std::vector<float> cubeFace(uint32_t texture, GLenum face, int32_t size) {
  std::vector<float> pixels(static_cast<size_t>(size) * size * 4);
  glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
  glGetTexImage(face, 0, GL_RGBA, GL_FLOAT, pixels.data());
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  return pixels;
}

// A cube map with detail in every direction: a colour per face, a gradient
// across it and a few bright texels (what the glossy lobes must spread).
void paintCube(uint32_t texture, int32_t size) {
  glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
  std::vector<float> texels(static_cast<size_t>(size) * size * 4);
  for (int32_t f = 0; f < 6; ++f) {
    for (int32_t y = 0; y < size; ++y)
      for (int32_t x = 0; x < size; ++x) {
        float* t = &texels[(static_cast<size_t>(y) * size + x) * 4];
        const bool spot = (x * 7 + y * 3 + f) % 97 == 0;
        t[0] = spot ? 40.0f : 0.1f + 0.15f * f + 0.5f * x / size;
        t[1] = spot ? 30.0f : 0.8f - 0.1f * f + 0.3f * y / size;
        t[2] = spot ? 20.0f : 0.2f + 0.4f * ((x + y) % 16) / 16.0f;
        t[3] = 1.0f;
      }
    glTexSubImage2D(CUBE_FACES[f].target, 0, 0, 0, size, size, GL_RGBA, GL_FLOAT, texels.data());
  }
  glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

// One face of one level drawn directly with the environment filter program, the way the filter's
// integration is written down: a draw per face, no atlas.
std::vector<float> directFace(uint32_t source, int32_t level, int32_t face, float strength, bool separate) {
  const int32_t size = environmentLevelSize(level);
  GLuint target = 0, framebuffer = 0;
  glGenTextures(1, &target);
  glBindTexture(GL_TEXTURE_2D, target);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, size, size, 0, GL_RGBA, GL_FLOAT, nullptr);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  glViewport(0, 0, size, size);
  shaderPrograms.use(PROGRAM_ENVIRONMENT_FILTER);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_CUBE_MAP, source);
  const float ratio = 256.0f / static_cast<float>(size);
  glUniform2f(1000, 1.0f / static_cast<float>(size), 1.0f / static_cast<float>(size));
  glUniform1f(0, static_cast<float>(level) / 10.0f);
  glUniform3fv(2, 1, CUBE_FACES[face].forward);
  glUniform3fv(3, 1, CUBE_FACES[face].up);
  glUniform1f(10, ratio * ratio * strength);
  glUniform1f(20, separate ? 1.0f : 0.0f);
  glUniform1f(21, 0.0f);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  std::vector<float> pixels(static_cast<size_t>(size) * size * 4);
  glReadPixels(0, 0, size, size, GL_RGBA, GL_FLOAT, pixels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &target);
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  glUseProgram(0);
  return pixels;
}

// The filter draws a level's faces together in an atlas with each pixel's
// runs (or samples) split into groups; every level must come out as the
// per-face draw of the same integration does, up to the order of the sums.
TEST_F(EnvironmentMapTest, FilterMatchesOneDrawPerFace) {
  map->createTextures();
  paintCube(map->cubeTextures.items[0], ENVIRONMENT_CAPTURE_SIZE);
  for (bool separate : {false, true}) {
    std::vector<std::vector<float>> expected;
    for (int32_t level = 1; level < ENVIRONMENT_LEVELS; ++level)
      for (int32_t f = 0; f < 6; ++f) {
        const uint32_t source = separate ? map->cubeTextures.items[level] : map->cubeTextures.items[0];
        expected.push_back(directFace(source, level, f, 0.02f, separate));
      }
    map->filter(0.02f, separate);
    float worst = 0.0f;
    size_t i = 0;
    for (int32_t level = 1; level < ENVIRONMENT_LEVELS; ++level)
      for (int32_t f = 0; f < 6; ++f, ++i) {
        std::vector<float> got = cubeFace(map->cubeTextures.items[level], CUBE_FACES[f].target, environmentLevelSize(level));
        ASSERT_EQ(got.size(), expected[i].size());
        for (size_t k = 0; k < got.size(); ++k) {
          const float scale = std::max(1.0f, std::fabs(expected[i][k]));
          worst = std::max(worst, std::fabs(got[k] - expected[i][k]) / scale);
        }
      }
    EXPECT_LT(worst, 1e-5f) << (separate ? "separate" : "from level 0");
  }
}

int servedSlices = 0;
int stepsTaken = 0;

// A filter is one long load step: it answers the window between its slices
// (one per level at least) and never moves the bar itself.
TEST_F(EnvironmentMapTest, FilterServesTheWindowBetweenItsSlices) {
  useFewFilterSamples();  // the slices are the filter's draws, whatever they integrate
  map->createTextures();
  paintCube(map->cubeTextures.items[0], ENVIRONMENT_CAPTURE_SIZE);
  servedSlices = 0;
  stepsTaken = 0;
  setLoadPollHandler([] { ++servedSlices; });
  setLoadStepHandler([] { ++stepsTaken; });
  map->filter(0.02f, false);
  setLoadPollHandler(nullptr);
  setLoadStepHandler(nullptr);
  EXPECT_GE(servedSlices, ENVIRONMENT_LEVELS - 1);
  EXPECT_EQ(stepsTaken, 0);
  // Without a serve handler the filter adds no waits and serves nothing.
  servedSlices = 0;
  map->filter(0.02f, false);
  EXPECT_EQ(servedSlices, 0);
}

TEST_F(EnvironmentMapTest, NoSceneAtTheCaptureTimeLeavesTheClearedMap) {
  const float position[3] = {0.0f, 0.0f, 0.0f};
  map->setCapture(75.0f, position);
  useFewFilterSamples();
  map->captureAndFilter();
  EXPECT_TRUE(scene->calls.empty());
  for (int32_t level : {0, 5, 10}) {
    std::vector<float> texel = RecordingScene::cubeTexel(map->cubeTextures.items[level], CUBE_FACES[0].target, 0);
    EXPECT_NEAR(texel[0], 0.0f, 1e-6f);
    EXPECT_NEAR(texel[3], 1.0f, 1e-3f);
  }
}

TEST_F(EnvironmentMapTest, BindToUnits) {
  map->createTextures();
  // Starts from a unit other than 0, so the check below proves that bindToUnits itself selects
  // unit 0.
  glActiveTexture(GL_TEXTURE5);
  map->bindToUnits(10);
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE0);
  for (int32_t level = 0; level < ENVIRONMENT_LEVELS; ++level) {
    // Cube map n belongs on unit 10 + n, for example cube map 4 on unit 14.
    glActiveTexture(GL_TEXTURE10 + level);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), map->cubeTextures.items[level]) << level;
  }
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace
