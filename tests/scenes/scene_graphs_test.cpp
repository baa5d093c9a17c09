// The two shared graphs of the geometry scenes: built once for several
// scenes, every node's inputs in unit order, the nodes without a target,
// the scene program nodes and the program link.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "render/particle_node.h"
#include "render/render_graph.h"
#include "render/shader_pass_node.h"
#include "render/temporal_node.h"
#include "scenes/geometry_scene.h"
#include "scenes/scene_graphs.h"
#include "shaders/program_ids.h"
#include "devkit/gl_fixture.h"

namespace {

using Edge = std::pair<int32_t, int32_t>;  // (source node, its output)
// A row reads as node, then sources by unit: {5, {{4, 0}, {4, 1}, {1, 0}}} means node 5 samples
// both outputs of node 4 on units 0 and 1, and output 0 of node 1 on unit 2.
struct InputRow {
  int32_t node;
  std::vector<Edge> inputs;  // in texture unit order
};

// Node 0 has no row, so expectInputs doesn't look at its inputs. Node 6 names the same edge twice
// on purpose: duplicates count, and the node must hold two inputs. Node 11 can't appear as a
// source because it has no target to take a texture from.
const std::vector<InputRow> kPostInputs = {
    {1, {{0, 0}, {0, 1}}},
    {2, {{0, 0}}},
    {3, {{2, 0}, {2, 1}}},
    {4, {{3, 0}}},
    {5, {{4, 0}, {4, 1}, {1, 0}}},
    {6, {{5, 0}, {5, 0}}},
    {7, {{6, 0}}},
    {8, {{7, 0}}},
    {9, {{7, 0}, {8, 0}}},
    {10, {{9, 0}, {7, 0}, {8, 0}}},
    {11, {{10, 0}, {7, 0}, {9, 0}, {8, 0}, {0, 0}}},
};

// Node 8 has no target either, so it is never a source here. The outputs used from node 2 run from
// 0 to 3, matching the four colour textures NodeShapes expects of it.
const std::vector<InputRow> kSceneInputs = {
    {1, {{0, 0}}},
    {2, {{1, 0}}},
    {3, {{2, 0}, {2, 1}}},
    {4, {{3, 0}, {2, 0}, {2, 1}}},
    {5, {{2, 0}, {2, 1}}},
    {6, {{5, 0}}},
    {7, {{6, 0}, {2, 1}, {2, 0}, {2, 2}}},
    {8, {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {7, 0}, {4, 0}, {3, 0}}},
};

// Each pair is a link's slot and its value, added in the order given. Nothing here deletes the
// scene.
GeometryScene* sceneWithLinks(std::vector<std::pair<int32_t, int32_t>> links) {
  GeometryScene* scene = new GeometryScene();
  for (auto& link : links) scene->addLink(link.first, link.second);
  return scene;
}

// Catches a second build that appends inputs to existing nodes: the graph pointers and node counts
// would stay the same, but this sum would grow.
int32_t totalInputs(const RenderGraph& graph) {
  int32_t n = 0;
  for (int32_t i = 0; i < graph.nodeCount(); ++i) n += graph.node(i)->inputs.count;
  return n;
}

// Compares texture names, so each source node in a row must have a target. The ASSERT on the count
// keeps the inner loop from reading past the node's inputs; when it fails it leaves only this
// helper, skipping the remaining rows while the calling test goes on.
void expectInputs(const RenderGraph& graph, const std::vector<InputRow>& rows, const char* name) {
  for (const InputRow& row : rows) {
    const RenderNode& node = *graph.node(row.node);
    ASSERT_EQ(node.inputs.count, static_cast<int32_t>(row.inputs.size())) << name << " node " << row.node;
    for (size_t k = 0; k < row.inputs.size(); ++k) {
      const Edge& edge = row.inputs[k];
      EXPECT_EQ(node.inputs.items[k], graph.node(edge.first)->target->colourTexture(edge.second))
          << name << " node " << row.node << " unit " << k;
    }
  }
}

class SceneGraphsTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    screenWidth = 320;
    screenHeight = 180;
    EngineContext& context = EngineContext::instance();
    // Each test builds the graphs afresh (the old ones are left behind, as
    // everything made during loading is).
    context.postGraph = nullptr;
    context.sceneGraph = nullptr;
    // This global points into the post graph just dropped, so it is cleared along with it;
    // NodeShapes checks that the new build sets it to node 1.
    postParticleNode = nullptr;
    first = sceneWithLinks({{1, 0}, {3, PROGRAM_SCENE_HALL}, {4, 0}, {8, 0}, {9, 0}, {10, PROGRAM_MESH}});
    second = sceneWithLinks({{1, 0}, {3, PROGRAM_SCENE_LATTICE}, {4, 0}, {8, 0}, {9, 0}, {10, PROGRAM_MESH}});
    // Only the first scene builds the graphs. The second stays unprepared so that a test can watch
    // what its own precalc changes.
    first->precalc();
  }
  void TearDown() override {
    // The screen size is global and outlives the fixture, so the small test size must not reach
    // later tests in the process.
    screenWidth = 1280;
    screenHeight = 720;
    GlTest::TearDown();
  }
  GeometryScene* first = nullptr;
  GeometryScene* second = nullptr;
};

TEST_F(SceneGraphsTest, SecondSceneReadsItsProgramAndAddsNothing) {
  EngineContext& context = EngineContext::instance();
  RenderGraph* post = context.postGraph;
  RenderGraph* scene = context.sceneGraph;
  // Both sums must be taken before second->precalc(), or there would be nothing to compare
  // against.
  const int32_t postEdges = totalInputs(*post);
  const int32_t sceneEdges = totalInputs(*scene);
  second->precalc();
  EXPECT_EQ(context.postGraph, post);
  EXPECT_EQ(context.sceneGraph, scene);
  EXPECT_EQ(post->nodeCount(), 12);
  EXPECT_EQ(scene->nodeCount(), 9);
  EXPECT_EQ(totalInputs(*post), postEdges);
  EXPECT_EQ(totalInputs(*scene), sceneEdges);
  EXPECT_EQ(first->sceneProgram, PROGRAM_SCENE_HALL);
  EXPECT_EQ(second->sceneProgram, PROGRAM_SCENE_LATTICE);
}

TEST_F(SceneGraphsTest, SceneWithoutProgramLinkKeepsMinusOne) {
  GeometryScene* scene = sceneWithLinks({{1, 0}, {9, 0}});
  scene->precalc();
  EXPECT_EQ(scene->sceneProgram, -1);
}

TEST_F(SceneGraphsTest, InputsInUnitOrder) {
  EngineContext& context = EngineContext::instance();
  expectInputs(*context.postGraph, kPostInputs, "post");
  expectInputs(*context.sceneGraph, kSceneInputs, "scene");
  // Post node 3 gets the temporal node's second texture, which is never
  // drawn into, on unit 1 (the history goes through attachment 1).
  EXPECT_EQ(context.postGraph->node(3)->inputs.items[1], context.postGraph->node(2)->target->colourTexture(1));
}

TEST_F(SceneGraphsTest, NodeShapes) {
  EngineContext& context = EngineContext::instance();
  RenderGraph& post = *context.postGraph;
  RenderGraph& scene = *context.sceneGraph;
  // The final passes of both graphs draw into whatever is bound.
  EXPECT_EQ(post.node(11)->target, nullptr);
  EXPECT_EQ(scene.node(8)->target, nullptr);
  EXPECT_EQ(postParticleNode, post.node(1));
  EXPECT_NE(dynamic_cast<TemporalNode*>(post.node(2)), nullptr);
  // Sizes follow the scales: the coarse pass at an eighth, the half-size
  // passes at a half, the streaks at a quarter.
  const struct {
    RenderGraph* graph;
    int32_t node, width, height, colours;
    bool depth;
  } shapes[] = {
      {&scene, 0, 320, 180, 1, true}, {&scene, 1, 40, 23, 1, false}, {&scene, 2, 320, 180, 4, true},
      {&scene, 3, 160, 90, 1, false}, {&scene, 5, 160, 90, 1, false}, {&scene, 7, 160, 90, 1, false},
      {&post, 0, 320, 180, 2, true},  {&post, 4, 320, 180, 2, false}, {&post, 10, 80, 45, 1, false},
  };
  // At an eighth, 320 x 180 gives 40 x 22.5, and the expected height of 23 shows the half isn't
  // truncated. Targets are dereferenced here, so the two final passes can't be listed.
  for (const auto& s : shapes) {
    const RenderTarget& target = *s.graph->node(s.node)->target;
    EXPECT_EQ(target.width, s.width) << s.node;
    EXPECT_EQ(target.height, s.height) << s.node;
    EXPECT_EQ(target.colourCount(), s.colours) << s.node;
    EXPECT_EQ(target.hasDepth, s.depth) << s.node;
  }
  for (int32_t i = 0; i < scene.nodeCount(); ++i) {
    // These four passes share one program and tell themselves apart by the node index, so no other
    // node may send it.
    bool runsSceneProgram = i == 1 || i == 2 || i == 5 || i == 8;
    EXPECT_EQ(scene.node(i)->sendsNodeIndex, runsSceneProgram) << i;
  }
  for (int32_t i = 0; i < post.nodeCount(); ++i) EXPECT_FALSE(post.node(i)->sendsNodeIndex) << i;
  const int32_t postPrograms[][2] = {
      {POST_NODE_MOTION_BLUR, PROGRAM_MOTION_BLUR},           {POST_NODE_BOKEH_FIRST, PROGRAM_BOKEH_FIRST},
      {POST_NODE_BOKEH_SECOND, PROGRAM_BOKEH_SECOND_OVERLAY}, {POST_NODE_CHROMATIC, PROGRAM_CHROMATIC_ABERRATION},
      {POST_NODE_RADIAL_BLUR, PROGRAM_RADIAL_BLUR},           {POST_NODE_STREAKS, PROGRAM_STREAKS},
      {POST_NODE_COMPOSITE, PROGRAM_FINAL_COMPOSITE}};
  for (const auto& p : postPrograms) EXPECT_EQ(post.node(p[0])->programIndex(), p[1]) << p[0];
  const int32_t scenePrograms[][2] = {{SCENE_NODE_OCCLUSION, PROGRAM_AMBIENT_OCCLUSION},
                                      {SCENE_NODE_UPSAMPLE, PROGRAM_GUIDED_UPSAMPLE},
                                      {SCENE_NODE_FIREFLY, PROGRAM_FIREFLY_SUPPRESS}};
  for (const auto& p : scenePrograms) EXPECT_EQ(scene.node(p[0])->programIndex(), p[1]) << p[0];
  // Only the listed nodes are checked; the flag on the others is left open.
  const int32_t mipmapped[] = {0, 1, 6, 7, 8};
  for (int32_t i : mipmapped) EXPECT_TRUE(post.node(i)->mipmaps) << i;
}

TEST_F(SceneGraphsTest, ActivateRestartsTheParticlesWithTheSceneProgram) {
  GeometryScene* scene = sceneWithLinks({{4, 3}});
  // Set to true first, so that finding it false afterwards proves activate() reset it. The node
  // exists because SetUp has already built the post graph.
  postParticleNode->initialised = true;
  scene->activate();
  EXPECT_EQ(postParticleNode->simulationProgram, 3);
  EXPECT_FALSE(postParticleNode->initialised);
  // Without link 4 the program must become -1, replacing the 3 left in the shared node by the
  // previous scene, and that makes the node inactive.
  GeometryScene* without = sceneWithLinks({});
  without->activate();
  EXPECT_EQ(postParticleNode->simulationProgram, -1);
  EXPECT_FALSE(postParticleNode->isActive());
}

}  // namespace
