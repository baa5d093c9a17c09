// The scene programs' framework, run through the scene graph with a test
// scene description between the show's toolkit and framework texts: a
// downward ray onto the empty floor, a ray that misses, the jitter sequence,
// the environment lookup across roughness and the clearcoat's coat F0.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "gl/gl_entry_table.h"
#include "seam/window.h"
#include "render/environment_map.h"
#include "render/pass_conventions.h"
#include "render/render_graph.h"
#include "render/render_target.h"
#include "scenes/geometry_scene.h"
#include "shaders/binding_table.h"
#include "shaders/program_ids.h"
#include "shaders/shader_program_table.h"
#include "shaders/shader_texts.h"
#include "shaders/uniform_bindings.h"
#include "shaders/uniform_locations.h"
#include "tests/render/test_programs.h"
#include "tests/scenes/scene_test_support.h"
#include "devkit/gl_fixture.h"
#include "timeline/param_slots.h"

namespace {

constexpr int32_t kProgram = PROGRAM_SCENE_LATTICE;  // the test scene takes its slot and bindings
constexpr int kW = 64, kH = 36;
constexpr float kNear = 0.01f, kFar = 10000.0f;
constexpr float kFarDistance = 1000.0f;  // location 11's default

// Slots of program scene_lattice's bindings used here.
constexpr int32_t kJitterSlot = SLOT_JITTER_ON;             // location 39
constexpr int32_t kFogExponentSlot = SLOT_FOG_EXPONENT;     // location 19
constexpr int32_t kMissRoughnessSlot = SLOT_SKY_ENV_ROUGHNESS;  // location 29
constexpr int32_t kReflectionsSlot = SLOT_SHADING_REFLECTIONS;  // location 36
constexpr int32_t kOcclusionSlot = SLOT_AO_STRENGTH;       // location 1011
constexpr int32_t kViewSlot = SLOT_DIAGNOSTIC_VIEW;        // location 24
constexpr int32_t kOcclusionExponentSlot = SLOT_AO_EXPONENT;  // location 1010

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_TRUE(in.good() || in.eof()) << path;
  return text.str();
}

void installComposedProgram() {
  const std::string shaders = SCENE_SHADER_DIR;
  const std::string text = readFile(shaders + "/scene_toolkit.glsl") + "\n" + readFile(TEST_SCENE_FILE) + "\n" +
                           readFile(shaders + "/scene_framework.glsl");
  installProgram(kProgram, shaderFullscreenB, text.c_str());
}

// Every bound slot takes the value the program declares for its location,
// so the test starts from the framework's own defaults.
void slotsFromDeclaredDefaults() {
  static auto getUniform =
      reinterpret_cast<PFNGLGETUNIFORMFVPROC>(platformGetProcAddress("glGetUniformfv"));
  const GLuint name = shaderPrograms.programName(kProgram);
  float* values = EngineContext::instance().params.values.items;
  for (int32_t b = bindingFirst[kProgram]; b < bindingFirst[kProgram] + bindingCounts[kProgram]; ++b) {
    const ParamBinding& binding = bindings[b];
    float declared[4] = {0, 0, 0, 0};
    if (hasUniform(kProgram, binding.location)) getUniform(name, binding.location, declared);
    for (int32_t c = 0; c < binding.componentCount; ++c) values[binding.firstSlot + c] = declared[c];
  }
}

void setCamera(const float position[3], const float direction[3], const float up[3]) {
  float* values = EngineContext::instance().params.values.items;
  for (int i = 0; i < 3; ++i) {
    values[20 + i] = position[i];
    values[23 + i] = direction[i];
    values[26 + i] = up[i];
  }
  values[29] = 60.0f;
}

float windowDepth(float z) {
  return 0.5f * (z * (kFar + kNear) / (kFar - kNear) - 2.0f * kFar * kNear / (kFar - kNear)) / z + 0.5f;
}

class SceneProgramTest : public GlTest {
 protected:
  static void SetUpTestSuite() {
    GlTest::SetUpTestSuite();
    setUpSceneWorld(kW, kH);
    installComposedProgram();
    map = new EnvironmentMap();
    map->createTextures();
    EngineContext::instance().addEnvironmentMap(map);
  }

  void SetUp() override {
    GlTest::SetUp();
    screenWidth = kW;
    screenHeight = kH;
    frameIndex = 0;
    slotsFromDeclaredDefaults();
    EngineContext::instance().params.values.items[kJitterSlot] = 0.0f;
    scene = makeScene({{1, 0}, {3, kProgram}});
    destination = new RenderTarget(kW, kH, 2, FLOAT_TEXELS, false);
  }

  void setTestUniform(int32_t location, float x, float y, float z, float w) {
    shaderPrograms.use(kProgram);
    glUniform4f(location, x, y, z, w);
  }

  void render() {
    destination->bindForDrawing();
    scene->renderView(1.0f, 1.0f, 0);
    destination->unbindAndRestore();
  }

  std::vector<float> gbuffer(int32_t output) const {
    RenderGraph& graph = *EngineContext::instance().sceneGraph;
    return readTexture(graph.node(2)->target->colourTexture(output));
  }
  static std::vector<float> readTexture(uint32_t texture) {
    std::vector<float> pixels(static_cast<size_t>(kW) * kH * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
  }
  std::vector<float> depth() const { return readDepth(*EngineContext::instance().sceneGraph->node(2)->target); }
  std::vector<float> picture() const { return readTexture(destination->colourTexture(0)); }

  static EnvironmentMap* map;
  GeometryScene* scene = nullptr;
  RenderTarget* destination = nullptr;
};
EnvironmentMap* SceneProgramTest::map = nullptr;

TEST_F(SceneProgramTest, DownwardRayOverAnEmptySceneHitsTheFloor) {
  const float position[3] = {0.0f, 10.0f, 0.0f}, down[3] = {0.0f, -1.0f, 0.0f}, up[3] = {0.0f, 0.0f, -1.0f};
  setCamera(position, down, up);
  render();
  std::vector<float> colour = gbuffer(0), shading = gbuffer(1), geometric = gbuffer(3), z = depth();
  const float expectedDepth = windowDepth(10.0f);  // every floor point lies 10 along the view
  const float focal = 1.0f / std::tan(60.0f * 3.14159265f / 360.0f);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const size_t i = static_cast<size_t>(y) * kW + x;
      const float qx = ((x + 0.5f) / kW * 2.0f - 1.0f) * kW / kH, qy = (y + 0.5f) / kH * 2.0f - 1.0f;
      const float distance = 10.0f * std::sqrt(qx * qx + qy * qy + focal * focal) / focal;
      ASSERT_NEAR(colour[i * 4 + 3], distance, 1e-3f) << x << "," << y;
      ASSERT_EQ(geometric[i * 4 + 0], 0.0f);
      ASSERT_EQ(geometric[i * 4 + 1], 1.0f);
      ASSERT_EQ(geometric[i * 4 + 2], 0.0f);
      ASSERT_NEAR(shading[i * 4 + 1], 1.0f, 1e-6f);
      ASSERT_NEAR(z[i], expectedDepth, 1e-6f) << x << "," << y;
    }
  }
}

TEST_F(SceneProgramTest, MissWritesTheFarDistanceAndDepthOne) {
  const float position[3] = {0.0f, 2.0f, 0.0f}, upward[3] = {0.0f, 1.0f, 0.0f}, up[3] = {0.0f, 0.0f, 1.0f};
  setCamera(position, upward, up);
  render();
  std::vector<float> colour = gbuffer(0), z = depth();
  for (size_t i = 0; i < z.size(); ++i) {
    ASSERT_EQ(colour[i * 4 + 0], 0.0f);
    ASSERT_EQ(colour[i * 4 + 1], 0.0f);
    ASSERT_EQ(colour[i * 4 + 2], 0.0f);
    ASSERT_EQ(colour[i * 4 + 3], kFarDistance);
    ASSERT_EQ(z[i], 1.0f);
  }
}

TEST_F(SceneProgramTest, JitterOffRepeatsFramesJitterOnRepeatsEvery64) {
  // An oblique view of the checker floor: its tile edges move with any
  // sub-pixel offset.
  const float position[3] = {0.3f, 3.0f, 0.7f}, direction[3] = {0.0f, -0.6f, -0.8f}, up[3] = {0.0f, 0.8f, -0.6f};
  setCamera(position, direction, up);
  auto frameAt = [&](int32_t index) {
    frameIndex = index;
    render();
    std::vector<float> all;
    for (int32_t o = 0; o < 4; ++o) {
      std::vector<float> g = gbuffer(o);
      all.insert(all.end(), g.begin(), g.end());
    }
    return all;
  };
  EXPECT_EQ(frameAt(5), frameAt(6));
  EngineContext::instance().params.values.items[kJitterSlot] = 1.0f;
  std::vector<float> first = frameAt(5);
  EXPECT_NE(first, frameAt(6));
  EXPECT_EQ(first, frameAt(5 + 64));
  EXPECT_EQ(frameAt(7), frameAt(7 + 128));
}

TEST_F(SceneProgramTest, EnvironmentLookupAcrossRoughness) {
  for (int32_t level = 0; level < ENVIRONMENT_LEVELS; ++level) fillCube(*map, level, 0.1f * (level + 1));
  float* values = EngineContext::instance().params.values.items;
  values[kFogExponentSlot] = 60.0f;  // no fog
  const float position[3] = {0.0f, 2.0f, 0.0f}, upward[3] = {0.0f, 1.0f, 0.0f}, up[3] = {0.0f, 0.0f, 1.0f};
  setCamera(position, upward, up);
  const struct {
    float roughness, expected;
  } cases[] = {
      {0.02f, 0.8f * 0.1f + 0.2f * 0.2f},  // level 0.2: levels 0 and 1
      {0.0f, 0.8f * 0.1f + 0.2f * 0.2f},   // clamped to 0.02
      {0.55f, 0.5f * 0.6f + 0.5f * 0.7f},  // level 5.5
      {0.95f, 0.5f * 1.0f + 0.5f * 1.1f},  // the last pair, 9 and 10
      {1.0f, 1.1f},                        // level 10 alone
      {3.0f, 1.1f},                        // clamped to 1
  };
  for (const auto& c : cases) {
    values[kMissRoughnessSlot] = c.roughness;
    render();
    std::vector<float> p = picture();
    EXPECT_NEAR(p[(18 * kW + 32) * 4], c.expected, 2e-3f) << "roughness " << c.roughness;
  }
}

TEST_F(SceneProgramTest, ClearcoatOverOneStrengthensTheCoat) {
  // A black, non-metallic sphere in a uniform surrounding with no lights,
  // reflections or occlusion: all that shows is the coat, E × (F0c A + B) ×
  // coverage, with A and B the environment BRDF at roughness 0.08 facing
  // the viewer.
  const float grey = 0.5f;
  for (int32_t level = 0; level < ENVIRONMENT_LEVELS; ++level) fillCube(*map, level, grey);
  float* values = EngineContext::instance().params.values.items;
  values[kFogExponentSlot] = 60.0f;
  values[kReflectionsSlot] = 0.0f;
  values[kOcclusionSlot] = 0.0f;
  const float origin[3] = {0.0f, 0.0f, 0.0f}, forward[3] = {0.0f, 0.0f, -1.0f}, up[3] = {0.0f, 1.0f, 0.0f};
  setCamera(origin, forward, up);
  const float rx = 0.08f * -1.0f + 1.0f, ry = 0.08f * -0.0275f + 0.0425f;
  const float rz = 0.08f * -0.572f + 1.04f, rw = 0.08f * 0.022f - 0.04f;
  const float s = std::fmin(rx * rx, std::exp2(-9.28f)) * rx + ry;
  const float a = -1.04f * s + rz, b = 1.04f * s + rw;
  const struct {
    float clearcoat, coatF0, coverage;
  } cases[] = {{0.5f, 0.1f, 0.5f}, {1.0f, 0.1f, 1.0f}, {1.5f, 0.15f, 1.0f}, {2.0f, 0.2f, 1.0f}};
  for (const auto& c : cases) {
    setTestUniform(590, 0.0f, 0.0f, -5.0f, 1.0f);
    setTestUniform(591, 0.0f, 0.0f, 0.5f, c.clearcoat);
    render();
    const float shown = picture()[(18 * kW + 32) * 4 + 1];
    EXPECT_NEAR(shown, grey * (c.coatF0 * a + b) * c.coverage, 0.004f) << "clearcoat " << c.clearcoat;
    EXPECT_NEAR((shown / (grey * c.coverage) - b) / a, c.coatF0, 0.005f) << "clearcoat " << c.clearcoat;
  }
  setTestUniform(590, 0.0f, 0.0f, -5.0f, 0.0f);
}

// The occlusion views show the input on unit 5 (view 7) or unit 6 (view 6)
// raised to the occlusion exponent and tripled, so that the dark detail of
// an occlusion term reads on screen.
TEST_F(SceneProgramTest, OcclusionViewsShowTheirInputRaisedAndTripled) {
  float* values = EngineContext::instance().params.values.items;
  values[kOcclusionExponentSlot] = 2.0f;
  const struct {
    float view;
    GLuint unit;
    float input;
  } cases[] = {{7.0f, 5, 0.5f}, {7.0f, 5, 0.25f}, {6.0f, 6, 0.5f}, {6.0f, 6, 0.3f}};
  for (const auto& c : cases) {
    values[kViewSlot] = c.view;
    const uint32_t input = makeFilledTexture(kW, kH, c.input, c.input, c.input, 1.0f);
    // Only the final pass, with the chosen input in place of the graph's.
    shaderPrograms.use(kProgram);
    applyParamBindings(kProgram);
    glUniform2f(LOCATION_TEXEL_SIZE, 1.0f / kW, 1.0f / kH);
    glUniform1f(LOCATION_NODE_INDEX, 8.0f);
    glUniform1f(24, c.view);
    glUniform1f(1010, 2.0f);
    glActiveTexture(GL_TEXTURE0 + c.unit);
    glBindTexture(GL_TEXTURE_2D, input);
    glActiveTexture(GL_TEXTURE0);
    destination->bindForDrawing();
    drawFullscreenTriangle();
    destination->unbindAndRestore();
    const std::vector<float> shown = picture();
    const float expected = 3.0f * c.input * c.input;
    EXPECT_NEAR(shown[(18 * kW + 32) * 4 + 0], expected, 1e-4f) << "view " << c.view << " input " << c.input;
    EXPECT_NEAR(shown[(5 * kW + 7) * 4 + 2], expected, 1e-4f) << "view " << c.view << " input " << c.input;
    glDeleteTextures(1, &input);
  }
  values[kViewSlot] = 0.0f;
}

// A node index that is none of the four passes (1, 2, 5, 8) writes the
// signal colour (0, 1000, 1000), not a picture that could pass for one.
TEST_F(SceneProgramTest, UnknownNodeIndexWritesTheSignalColour) {
  for (float node : {0.0f, 3.0f, 4.0f, 6.0f, 9.0f}) {
    shaderPrograms.use(kProgram);
    glUniform1f(LOCATION_NODE_INDEX, node);
    destination->bindForDrawing();
    drawFullscreenTriangle();
    destination->unbindAndRestore();
    const std::vector<float> shown = picture();
    const size_t corners[] = {0, (18 * kW + 32) * 4};
    for (size_t at : corners) {
      EXPECT_EQ(shown[at + 0], 0.0f) << "node " << node;
      EXPECT_EQ(shown[at + 1], 1000.0f) << "node " << node;
      EXPECT_EQ(shown[at + 2], 1000.0f) << "node " << node;
    }
  }
}

}  // namespace
