// The mesh pass on the headless context, with probe programs in place of
// the scene program (depth 0.5 everywhere) and the mesh program (quads at a
// chosen depth that write recognizable values): the depth rules, the links
// that skip the pass, the node whose skeleton does not exist, the image
// array on unit 0 and the global time at location 0.
#include <gtest/gtest.h>

#include <vector>

#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "gl/gl_entry_table.h"
#include "mesh/mesh.h"
#include "mesh/node_buffers.h"
#include "render/environment_map.h"
#include "render/image_array.h"
#include "render/render_graph.h"
#include "render/render_target.h"
#include "scenes/geometry_scene.h"
#include "shaders/program_ids.h"
#include "shaders/shader_program_table.h"
#include "tests/render/test_programs.h"
#include "tests/scenes/scene_test_support.h"
#include "devkit/gl_fixture.h"

namespace {

constexpr int kW = 32, kH = 16;

const char* kProbeScene = R"(#version 430
layout(location = 0) uniform float time;
layout(location = 52) uniform vec3 capturePosition;
layout(location = 0) out vec4 output0;
layout(location = 1) out vec4 output1;
layout(location = 2) out vec4 output2;
layout(location = 3) out vec4 output3;
void main() {
  output0 = vec4(time, capturePosition.x * 0.0, 0.0, 100.0);
  output1 = vec4(0.0, 0.0, 1.0, 0.0);
  output2 = vec4(0.0);
  output3 = vec4(0.0, 0.0, 1.0, 0.5);
  gl_FragDepth = 0.5;
}
)";

// Positions are clip coordinates: z -0.4 lands at depth 0.3, +0.4 at 0.7.
const char* kProbeMeshVertex = R"(#version 430
layout(location = 0) in vec3 position;
void main() { gl_Position = vec4(position, 1.0); }
)";
const char* kProbeMeshFragment = R"(#version 430
layout(location = 0) uniform float time;
layout(location = 4) uniform mat4 projection;
layout(location = 101) uniform vec3 baseColor;
layout(location = 102) uniform float metallic;
layout(location = 103) uniform float roughness;
layout(location = 104) uniform vec3 emission;
layout(location = 105) uniform float materialMode;
layout(location = 106) uniform float layer;
layout(location = 107) uniform mat4 model;
layout(location = 0) out vec4 output0;
layout(location = 1) out vec4 output1;
layout(location = 2) out vec4 output2;
layout(location = 3) out vec4 output3;
void main() {
  float keep = projection[0][0] * 0.0 + baseColor.x * 0.0 + metallic * 0.0 + roughness * 0.0 + emission.x * 0.0 +
               materialMode * 0.0 + layer * 0.0 + model[0][0] * 0.0;
  output0 = vec4(time + keep, 1.0, 1.0, 2.0);
  output1 = vec4(0.0, 1.0, 0.0, 0.25);
  output2 = vec4(3.0, 3.0, 3.0, 0.75);
  output3 = vec4(0.0, 1.0, 0.0, 0.0);
}
)";

// A quad over x in [x0, x1] of clip space at clip depth z.
MeshNode quad(float x0, float x1, float z, int32_t skeletonIndex) {
  MeshNode node;
  const Vec3 corners[4] = {{x0, -1.0f, z}, {x1, -1.0f, z}, {x1, 1.0f, z}, {x0, 1.0f, z}};
  for (const Vec3& c : corners) {
    node.positions.push(c);
    node.normals.push(Vec3{0.0f, 0.0f, 1.0f});
  }
  for (int32_t i : {0, 1, 2, 0, 2, 3}) node.indices.push(i);
  node.skeletonIndex = skeletonIndex;
  createNodeBuffers(node);
  return node;
}

int32_t addMesh(std::vector<MeshNode> nodes) {
  Mesh* mesh = new Mesh();
  for (const MeshNode& node : nodes) mesh->nodes.push(node);
  mesh->nodeCount = static_cast<int32_t>(nodes.size());
  EngineContext::instance().addMesh(mesh);
  return EngineContext::instance().meshes.count - 1;
}

class GeometryPassTest : public GlTest {
 protected:
  static void SetUpTestSuite() {
    GlTest::SetUpTestSuite();
    setUpSceneWorld(kW, kH);
    installFullscreenProgram(PROGRAM_SCENE_HALL, kProbeScene);
    installProgram(PROGRAM_MESH, kProbeMeshVertex, kProbeMeshFragment);
    EngineContext& context = EngineContext::instance();
    EnvironmentMap* map = new EnvironmentMap();
    map->createTextures();
    context.addEnvironmentMap(map);
    while (context.imageArrayCount() < 2) context.addImageArray(makeImageArray());
    front = addMesh({quad(-1.0f, 0.0f, -0.4f, NoIndex)});  // left half, in front
    behind = addMesh({quad(-1.0f, 1.0f, 0.4f, NoIndex)});  // everything, behind
    empty = addMesh({});
    // Left half names a skeleton the mesh does not have; right half none.
    missingSkeleton = addMesh({quad(-1.0f, 0.0f, -0.4f, 3), quad(0.0f, 1.0f, -0.4f, NoIndex)});
  }

  void SetUp() override {
    GlTest::SetUp();
    screenWidth = kW;
    screenHeight = kH;
    demoTime = 30.0f;
    destination = new RenderTarget(kW, kH, 2, FLOAT_TEXELS, false);
  }

  // renderView of a scene with the mesh link `mesh` and program link `program`.
  void render(int32_t mesh, int32_t program, int32_t images = 1) {
    GeometryScene* scene = makeScene({{1, 0}, {3, PROGRAM_SCENE_HALL}, {8, images}, {9, mesh}, {10, program}});
    destination->bindForDrawing();
    scene->renderView(9.0f, 30.0f, 0);
    destination->unbindAndRestore();
  }

  // Colour texture `output` of the G-buffer at the left and right halves.
  Texel left(int32_t output) const { return readTexel(gbufferTexture(output), 0, kW / 4, kH / 2); }
  Texel right(int32_t output) const { return readTexel(gbufferTexture(output), 0, 3 * kW / 4, kH / 2); }
  static uint32_t gbufferTexture(int32_t output) {
    return EngineContext::instance().sceneGraph->node(2)->target->colourTexture(output);
  }

  static int32_t front, behind, empty, missingSkeleton;
  RenderTarget* destination = nullptr;
};
int32_t GeometryPassTest::front = 0;
int32_t GeometryPassTest::behind = 0;
int32_t GeometryPassTest::empty = 0;
int32_t GeometryPassTest::missingSkeleton = 0;

TEST_F(GeometryPassTest, InFrontOverwritesAllFourTexturesWithTheGlobalTime) {
  render(front, PROGRAM_MESH);
  // The mesh sees the global demo time, the scene program its local time.
  EXPECT_FLOAT_EQ(left(0).r, 30.0f);
  EXPECT_FLOAT_EQ(right(0).r, 9.0f);
  EXPECT_FLOAT_EQ(left(1).a, 0.25f);
  EXPECT_FLOAT_EQ(left(2).a, 0.75f);
  EXPECT_FLOAT_EQ(left(3).a, 0.0f);
  EXPECT_FLOAT_EQ(right(3).a, 0.5f);
  std::vector<float> depth = readDepth(*EngineContext::instance().sceneGraph->node(2)->target);
  EXPECT_NEAR(depth[kH / 2 * kW + kW / 4], 0.3f, 1e-6f);
  EXPECT_FLOAT_EQ(depth[kH / 2 * kW + 3 * kW / 4], 0.5f);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(GeometryPassTest, BehindIsHiddenByTheMarchedSurface) {
  render(behind, PROGRAM_MESH);
  EXPECT_FLOAT_EQ(left(0).r, 9.0f);
  EXPECT_FLOAT_EQ(right(0).r, 9.0f);
  EXPECT_FLOAT_EQ(left(3).a, 0.5f);
}

TEST_F(GeometryPassTest, MissingLinksSkipThePassAndLeaveDepthAlways) {
  const struct {
    int32_t mesh, program;
  } cases[] = {{-1, PROGRAM_MESH}, {65535, PROGRAM_MESH}, {0, -1}, {0, 65535}, {99, PROGRAM_MESH}};
  for (const auto& c : cases) {
    render(c.mesh == 0 ? front : c.mesh, c.program);
    EXPECT_FLOAT_EQ(left(0).r, 9.0f) << c.mesh << " " << c.program;
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << c.mesh << " " << c.program;
    GLint function = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &function);
    EXPECT_EQ(function, GL_ALWAYS);
    glDisable(GL_DEPTH_TEST);
  }
}

TEST_F(GeometryPassTest, MeshWithoutNodesTogglesDepthAndDrawsNothing) {
  render(empty, PROGRAM_MESH);
  EXPECT_FLOAT_EQ(left(0).r, 9.0f);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(GeometryPassTest, NodeWithAMissingSkeletonIsSkipped) {
  render(missingSkeleton, PROGRAM_MESH);
  EXPECT_FLOAT_EQ(left(0).r, 9.0f);
  EXPECT_FLOAT_EQ(right(0).r, 30.0f);
}

TEST_F(GeometryPassTest, ImageArrayOfLink8OnUnit0) {
  const struct {
    int32_t link;
    uint32_t expected;
  } cases[] = {{1, imageArrayTexture(1)}, {0, imageArrayTexture(0)}, {7, 0u}, {-1, 0u}};
  for (const auto& c : cases) {
    render(front, PROGRAM_MESH, c.link);
    glActiveTexture(GL_TEXTURE0);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), c.expected) << c.link;
  }
}

}  // namespace
