// The geometry scene's frame on the headless context: the scene program's
// uniforms and textures per pass (time, offscreen flag, node index, frame
// index, capture position, environment units), the G-buffer depth written
// with GL_ALWAYS, the blank map for a link outside the list, an invalid
// program that draws nothing while the post graph still runs, and the
// overlay image array on unit 31.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/load_sequence.h"
#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "gl/gl_entry_table.h"
#include "render/environment_map.h"
#include "render/image_array.h"
#include "render/render_graph.h"
#include "render/render_target.h"
#include "scenes/geometry_scene.h"
#include "shaders/program_ids.h"
#include "tests/render/test_programs.h"
#include "tests/scenes/scene_test_support.h"
#include "devkit/gl_fixture.h"
#include "timeline/camera_cut.h"

namespace {

constexpr int32_t kProbeProgram = PROGRAM_SCENE_HALL;  // the probe scene takes the hall's slot

// Writes what the engine gave it: output 0 (time, offscreen, node index,
// frame index), output 1 the capture position, outputs 2 and 3 the
// environment levels 0 and 10; depth 0.5 everywhere.
const char* kProbeScene = R"(#version 430
layout(location = 0) uniform float time;
layout(location = 52) uniform vec3 capturePosition = vec3(-7.0);
layout(location = 1001) uniform float offscreen = -1.0;
layout(location = 1013) uniform int frameIndex;
layout(location = 1023) uniform float nodeIndex;
layout(binding = 10) uniform samplerCube level0;
layout(binding = 20) uniform samplerCube level10;
layout(location = 0) out vec4 output0;
layout(location = 1) out vec4 output1;
layout(location = 2) out vec4 output2;
layout(location = 3) out vec4 output3;
void main() {
  output0 = vec4(time, offscreen, nodeIndex, float(frameIndex));
  output1 = vec4(capturePosition, 1.0);
  output2 = textureLod(level0, vec3(0.0, 0.0, 1.0), 0.0);
  output3 = textureLod(level10, vec3(0.0, 0.0, 1.0), 0.0);
  gl_FragDepth = 0.5;
}
)";

class SceneFrameTest : public GlTest {
 protected:
  static void SetUpTestSuite() {
    GlTest::SetUpTestSuite();
    setUpSceneWorld(64, 36);
    installFullscreenProgram(kProbeProgram, kProbeScene);
    // One captured-looking map: every level a grey of its own.
    EnvironmentMap* map = new EnvironmentMap();
    const float position[3] = {1.5f, 2.5f, 3.5f};
    map->setCapture(10.0f, position);
    map->createTextures();
    for (int32_t level = 0; level < ENVIRONMENT_LEVELS; ++level) fillCube(*map, level, 0.1f * (level + 1));
    EngineContext::instance().addEnvironmentMap(map);
  }

  void SetUp() override {
    GlTest::SetUp();
    screenWidth = 64;
    screenHeight = 36;
    frameIndex = 7;
    destination = new RenderTarget(64, 36, 2, FLOAT_TEXELS, false);
  }

  void TearDown() override {
    frameIndex = 0;
    GlTest::TearDown();
  }

  // renderView into a target of its own, as the post graph's node 0 is.
  void renderInto(DeferredScene& scene, float local, int32_t offscreen) {
    destination->bindForDrawing();
    scene.renderView(local, local + 10.0f, offscreen);
    destination->unbindAndRestore();
  }

  RenderTarget* destination = nullptr;
};

TEST_F(SceneFrameTest, EveryScenePassSeesItsNodeAndTheFrame) {
  GeometryScene* scene = makeScene({{1, 0}, {3, kProbeProgram}});
  renderInto(*scene, 4.25f, 0);
  RenderGraph& graph = *EngineContext::instance().sceneGraph;
  const struct {
    uint32_t texture;
    float node;
  } passes[] = {{graph.node(1)->target->colourTexture(0), 1.0f},
                {graph.node(2)->target->colourTexture(0), 2.0f},
                {graph.node(5)->target->colourTexture(0), 5.0f},
                {destination->colourTexture(0), 8.0f}};
  for (const auto& pass : passes) {
    Texel t = readTexel(pass.texture, 0, 1, 1);
    EXPECT_FLOAT_EQ(t.r, 4.25f) << pass.node;  // local time
    EXPECT_FLOAT_EQ(t.g, 0.0f) << pass.node;   // on screen
    EXPECT_FLOAT_EQ(t.b, pass.node);
    EXPECT_FLOAT_EQ(t.a, 7.0f) << pass.node;  // frameIndex
  }
  Texel position = readTexel(graph.node(2)->target->colourTexture(1), 0, 3, 3);
  EXPECT_FLOAT_EQ(position.r, 1.5f);
  EXPECT_FLOAT_EQ(position.g, 2.5f);
  EXPECT_FLOAT_EQ(position.b, 3.5f);
  EXPECT_NEAR(readTexel(graph.node(2)->target->colourTexture(2), 0, 3, 3).r, 0.1f, 1e-6f);
  EXPECT_NEAR(readTexel(graph.node(2)->target->colourTexture(3), 0, 3, 3).r, 1.1f, 1e-6f);
  // GL_ALWAYS: the marched depth lands everywhere, whatever was there.
  std::vector<float> depth = readDepth(*graph.node(2)->target);
  for (float d : depth) ASSERT_FLOAT_EQ(d, 0.5f);
}

TEST_F(SceneFrameTest, OffscreenFlag) {
  GeometryScene* scene = makeScene({{1, 0}, {3, kProbeProgram}});
  for (int32_t offscreen : {1, 0}) {
    renderInto(*scene, 1.0f, offscreen);
    EXPECT_FLOAT_EQ(readTexel(destination->colourTexture(0), 0, 2, 2).g, offscreen ? 1.0f : 0.0f);
  }
}

TEST_F(SceneFrameTest, LinkOutsideTheListBindsTheBlankMapAndKeepsLocation52) {
  GeometryScene* good = makeScene({{1, 0}, {3, kProbeProgram}});
  GeometryScene* outside = makeScene({{1, 5}, {3, kProbeProgram}});
  renderInto(*good, 1.0f, 0);
  renderInto(*outside, 1.0f, 0);
  RenderGraph& graph = *EngineContext::instance().sceneGraph;
  Texel position = readTexel(graph.node(2)->target->colourTexture(1), 0, 1, 1);
  EXPECT_FLOAT_EQ(position.r, 1.5f);  // still what the good scene set
  for (int32_t output : {2, 3}) {
    Texel blank = readTexel(graph.node(2)->target->colourTexture(output), 0, 1, 1);
    EXPECT_FLOAT_EQ(blank.r, 0.0f);
    EXPECT_FLOAT_EQ(blank.a, 1.0f);
  }
  // bindToUnits left units 10 to 20 holding the blank map, unit 0 active.
  GLint active = 0;
  EnvironmentMap& blank = *EngineContext::instance().blankEnvironmentMap;
  blank.bindToUnits(10);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE0);
  for (int32_t level = 0; level < ENVIRONMENT_LEVELS; ++level) {
    glActiveTexture(GL_TEXTURE10 + level);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), blank.cubeTextures.items[level]) << level;
  }
  glActiveTexture(GL_TEXTURE0);
}

TEST_F(SceneFrameTest, InvalidProgramDrawsNothingButThePostGraphRuns) {
  for (int32_t program : {-1, 65535}) {
    GeometryScene* scene = makeScene({{1, 0}, {3, program}});
    RenderGraph& graph = *EngineContext::instance().sceneGraph;
    graph.syncSize();  // at the test's size before the marker goes in
    clearTexture(graph.node(2)->target->colourTexture(0), 9.0f);
    renderInto(*scene, 1.0f, 0);
    EXPECT_FLOAT_EQ(readTexel(graph.node(2)->target->colourTexture(0), 0, 1, 1).r, 9.0f);

    // The whole frame: the composite still draws to the screen.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 64, 36);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    scene->renderFrame(1.0f, 11.0f);
    std::vector<uint8_t> screen = readPixelsRgba8(0, 0, 64, 36);
    EXPECT_TRUE(screen[0] != 64 || screen[1] != 128 || screen[2] != 191) << program;
  }
}

TEST_F(SceneFrameTest, AtACutTheMotionPassesSeeThePresentCameraAsThePreviousOne) {
  GeometryScene* scene = makeScene({{1, 0}, {3, kProbeProgram}});
  ParamTable& params = EngineContext::instance().params;
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut);
    // The previous frame's camera far away, as across a cut.
    const float present[10] = {1, 2, 3, 0, 0, -1, 0, 1, 0, 45};
    const float before[10] = {40, -5, 9, 1, 0, 0, 0, 0, 1, 60};
    for (int32_t k = 0; k < 10; ++k) {
      params.value(20 + k) = present[k];
      params.previous(20 + k) = before[k];
    }
    cameraCut = cut;
    scene->renderFrame(1.0f, 11.0f);
    // The shaken present camera (what the passes draw with) or the old one.
    for (int32_t k = 0; k < 10; ++k) {
      EXPECT_FLOAT_EQ(params.previous(20 + k), cut ? params.value(20 + k) : before[k]) << "slot " << 20 + k;
    }
  }
  cameraCut = false;
}

TEST(OverlayImageArray, IndexRule) {
  const struct {
    float selector;
    int32_t count;
    int32_t expected;
  } cases[] = {
      {2.5f, 3, 2},    // ties to even
      {3.5f, 3, 1},    // 4 remainder 3
      {0.4f, 3, 0},    {5.0f, 2, 1},
      {-0.4f, 3, 0},   // rounds to zero
      {-0.6f, 3, -1},  // -1: no array; skipped
      {-3.0f, 3, 0},   // -3 remainder 3 is 0
      {1.0f, 0, -1},   // no image arrays at all
  };
  for (const auto& c : cases) {
    EXPECT_EQ(overlayImageArrayIndex(c.selector, c.count), c.expected) << c.selector << " of " << c.count;
  }
}

TEST_F(SceneFrameTest, OverlaySwitchAboveHalfBindsUnit31) {
  EngineContext& context = EngineContext::instance();
  while (context.imageArrayCount() < 3) context.addImageArray(makeImageArray());
  float* values = context.params.values.items;
  values[53] = 2.5f;
  const struct {
    float overlaySwitch;
    bool binds;
  } cases[] = {{0.5f, false}, {0.51f, true}, {-1.0f, false}};
  for (const auto& c : cases) {
    glActiveTexture(GL_TEXTURE31);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    glActiveTexture(GL_TEXTURE0);
    values[63] = c.overlaySwitch;
    bindOverlayImageArray();
    glActiveTexture(GL_TEXTURE31);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &bound);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(static_cast<uint32_t>(bound), c.binds ? imageArrayTexture(2) : 0u) << c.overlaySwitch;
  }
  values[53] = -2.0f;  // rounds to a negative index: nothing is bound
  values[63] = 1.0f;
  glActiveTexture(GL_TEXTURE31);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  bindOverlayImageArray();
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &bound);
  glActiveTexture(GL_TEXTURE0);
  EXPECT_EQ(bound, 0);
  values[63] = 0.0f;
  values[53] = 0.0f;
}

}  // namespace
