// The post graph as the geometry scenes build it, through this module's
// automatic edges, clearInputs and connect: every node's inputs in unit
// order, and the shape of the nodes (scales, targets, mipmaps).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/demo_globals.h"
#include "render/particle_node.h"
#include "render/render_graph.h"
#include "render/temporal_node.h"
#include "scenes/scene_graphs.h"
#include "devkit/gl_fixture.h"

namespace {

using PostGraphTest = GlTest;

TEST_F(PostGraphTest, InputsFollowTheNodeTable) {
  screenWidth = 1280;
  screenHeight = 720;
  ParticleNode* particles = nullptr;
  RenderGraph* graph = buildPostGraph(particles);
  ASSERT_EQ(graph->nodeCount(), 12);
  EXPECT_EQ(graph->node(1), particles);

  using Edge = std::pair<int32_t, int32_t>;  // node, output
  const std::vector<std::vector<Edge>> expected = {
      {},
      {{0, 0}, {0, 1}},
      {{0, 0}},
      {{2, 0}, {2, 1}},
      {{3, 0}},
      {{4, 0}, {4, 1}, {1, 0}},
      {{5, 0}, {5, 0}},
      {{6, 0}},
      {{7, 0}},
      {{7, 0}, {8, 0}},
      {{9, 0}, {7, 0}, {8, 0}},
      {{10, 0}, {7, 0}, {9, 0}, {8, 0}, {0, 0}},
  };
  for (int32_t n = 0; n < graph->nodeCount(); ++n) {
    SCOPED_TRACE(n);
    const DynArray<uint32_t>& inputs = graph->node(n)->inputs;
    ASSERT_EQ(inputs.count, static_cast<int32_t>(expected[n].size()));
    for (int32_t k = 0; k < inputs.count; ++k) {
      const Edge& e = expected[n][k];
      EXPECT_EQ(inputs[k], graph->node(e.first)->target->colourTexture(e.second)) << "unit " << k;
    }
  }
  // Node 3 samples the temporal node's never-written second texture.
  auto* temporal = static_cast<TemporalNode*>(graph->node(2));
  EXPECT_NE(graph->node(3)->inputs[1], temporal->historyTextures[0]);
  EXPECT_NE(graph->node(3)->inputs[1], temporal->historyTextures[1]);
  EXPECT_EQ(graph->node(10)->target->width, 320);
  EXPECT_EQ(graph->node(10)->target->height, 180);
  EXPECT_EQ(graph->node(11)->target, nullptr);
  EXPECT_TRUE(graph->node(0)->mipmaps);
  EXPECT_TRUE(graph->node(6)->mipmaps);
  EXPECT_FALSE(graph->node(5)->mipmaps);
}

}  // namespace
