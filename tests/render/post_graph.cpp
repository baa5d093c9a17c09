// The post graph's construction: nodes in index order, then the rewiring.
#include "tests/render/post_graph.h"

#include "app/demo_globals.h"
#include "render/blur_pyramid_node.h"
#include "render/feedback_node.h"
#include "render/particle_node.h"
#include "render/render_graph.h"
#include "render/temporal_node.h"

// Builds a chain of post passes and then rewires it. buildPostGraph adds the nodes first, because
// position alone gives each its index, and afterwards applies the edit table from top to bottom.
// These names, the add order and the edits all rely on the same indices, so a node inserted in the
// middle means changing all three.
const char* const postNodeNames[POST_GRAPH_NODES] = {
    "scene frame",        "particles",        "temporal accumulation", "camera motion blur",
    "bokeh first pass",   "bokeh second pass", "chromatic aberration", "radial blur",
    "blur pyramid",       "feedback glow",     "streaks",              "final composite",
};

namespace {

enum class Edit { Clear, Connect };
struct Rewire {
  Edit edit;
  int32_t from, to;  // Clear uses `to` only
};

// Each new node starts on all outputs of the one before; these edits give
// the input orders the later passes sample.
const Rewire kRewiring[] = {
    {Edit::Clear, 0, 2},    {Edit::Connect, 0, 2},  {Edit::Clear, 0, 9},    {Edit::Connect, 7, 9},
    {Edit::Connect, 8, 9},  {Edit::Connect, 5, 6},  {Edit::Connect, 1, 5},  {Edit::Connect, 7, 10},
    {Edit::Connect, 8, 10}, {Edit::Connect, 7, 11}, {Edit::Connect, 9, 11}, {Edit::Connect, 8, 11},
    {Edit::Connect, 0, 11},
};

}  // namespace

RenderGraph* buildPostGraph(ParticleNode** particles) {
  const int32_t w = screenWidth, h = screenHeight;
  *particles = new ParticleNode(w, h, 2, true, false);
  RenderGraph* graph = new RenderGraph(w, h, 2, true);
  // The graph already holds the scene frame as node 0, so the particle node becomes 1 and the last
  // pass 11.
  graph->addNode(*particles);
  graph->addNode(new TemporalNode(w, h));
  graph->addPass(16, 1.0f, 1, false, false, false);
  graph->addPass(11, 1.0f, 2, false, false, false);
  graph->addPass(12, 1.0f, 1, false, false, false);
  graph->addPass(13, 1.0f, 1, true, false, false);
  graph->addPass(17, 1.0f, 1, true, false, false);
  graph->addNode(new BlurPyramidNode(w, h, false));
  graph->addNode(new FeedbackNode(w, h, 6, 1, false, false));
  graph->addPass(22, 4.0f, 1, false, false, false);
  graph->addPass(15, 1.0f, 0, false, false, false);
  // Order matters, as a clear placed after its node's connects would drop them. Node 9 starts on
  // node 8, is cleared, then takes 7 and 8 in that order; node 11 keeps node 10 and gains 7, 9, 8
  // and 0.
  for (const Rewire& r : kRewiring) {
    if (r.edit == Edit::Clear)
      graph->clearInputs(r.to);
    else
      graph->connect(r.from, r.to, 0);
  }
  return graph;
}
