// Construction of the shared graphs from their node and rewiring tables.
// Each table row adds one node in index order (the graph feeds it every
// output of the node before); the rewiring rows then replace the automatic
// edges where a node samples something else. The order of the connect rows
// fixes the texture units.
#include "scenes/scene_graphs.h"

#include "core/demo_globals.h"
#include "render/blur_pyramid_node.h"
#include "render/feedback_node.h"
#include "render/mip_chain_node.h"
#include "render/particle_node.h"
#include "render/render_graph.h"
#include "render/temporal_node.h"
#include "shaders/program_ids.h"

namespace {
enum NodeKind { PASS, PASS_WITHOUT_PROGRAM, PARTICLES, TEMPORAL, BLUR_PYRAMID, FEEDBACK, MIP_CHAIN };

struct NodeRow {
  NodeKind kind;
  int32_t program;
  float scale;
  int32_t colourCount;
  bool mipmaps;
  bool hasDepth;
};

// An edge from output `output` of node `from` to node `to`; from < 0 means
// clearInputs(to).
struct WireRow {
  int32_t from;
  int32_t to;
  int32_t output;
};
constexpr int32_t kClear = -1;

// Nodes 1 to 11 (node 0 comes from the graph constructor: 2 colour
// textures, mipmaps, depth).
const NodeRow kPostNodes[] = {
    {PARTICLES, PROGRAM_PARTICLE_SPRITES, 1.0f, 2, true, false},            // 1 particles
    {TEMPORAL, PROGRAM_TEMPORAL_ACCUMULATION, 1.0f, 2, false, false},       // 2 temporal accumulation
    {PASS, PROGRAM_MOTION_BLUR, 1.0f, 1, false, false},                     // 3 camera motion blur
    {PASS, PROGRAM_BOKEH_FIRST, 1.0f, 2, false, false},                     // 4 hexagonal bokeh, first pass
    {PASS, PROGRAM_BOKEH_SECOND_OVERLAY, 1.0f, 1, false, false},            // 5 bokeh second pass and layer overlay
    {PASS, PROGRAM_CHROMATIC_ABERRATION, 1.0f, 1, true, false},              // 6 chromatic aberration
    {PASS, PROGRAM_RADIAL_BLUR, 1.0f, 1, true, false},                      // 7 radial lens blur
    {BLUR_PYRAMID, PROGRAM_BLUR_PYRAMID, 1.0f, 1, true, false},             // 8 blur pyramid
    {FEEDBACK, PROGRAM_FEEDBACK_GLOW, 1.0f, 1, false, false},               // 9 feedback glow
    {PASS, PROGRAM_STREAKS, 4.0f, 1, false, false},                         // 10 streaks
    {PASS, PROGRAM_FINAL_COMPOSITE, 1.0f, 0, false, false},                 // 11 final composite, onto the bound framebuffer
};
static_assert(sizeof kPostNodes / sizeof kPostNodes[0] == POST_NODE_COMPOSITE, "a row for each post node");

const WireRow kPostWiring[] = {
    // temporal: the shaded frame only
    {kClear, POST_NODE_TEMPORAL, 0}, {POST_NODE_FRAME, POST_NODE_TEMPORAL, 0},
    // feedback: lens output and pyramid
    {kClear, POST_NODE_FEEDBACK, 0}, {POST_NODE_RADIAL_BLUR, POST_NODE_FEEDBACK, 0},
    {POST_NODE_BLUR_PYRAMID, POST_NODE_FEEDBACK, 0},
    // chromatic aberration: node 5 twice
    {POST_NODE_BOKEH_SECOND, POST_NODE_CHROMATIC, 0},
    // overlay: the particles
    {POST_NODE_PARTICLES, POST_NODE_BOKEH_SECOND, 0},
    // streaks: + lens output and pyramid
    {POST_NODE_RADIAL_BLUR, POST_NODE_STREAKS, 0}, {POST_NODE_BLUR_PYRAMID, POST_NODE_STREAKS, 0},
    // composite: + everything it grades
    {POST_NODE_RADIAL_BLUR, POST_NODE_COMPOSITE, 0}, {POST_NODE_FEEDBACK, POST_NODE_COMPOSITE, 0},
    {POST_NODE_BLUR_PYRAMID, POST_NODE_COMPOSITE, 0}, {POST_NODE_FRAME, POST_NODE_COMPOSITE, 0},
};

// Nodes 1 to 8 (node 0: 1 colour texture, no mipmaps, depth; never drawn).
const NodeRow kSceneNodes[] = {
    {PASS_WITHOUT_PROGRAM, NO_PROGRAM, 8.0f, 1, false, false},         // 1 coarse pass
    {PASS_WITHOUT_PROGRAM, NO_PROGRAM, 1.0f, 4, false, true},          // 2 G-buffer pass
    {PASS, PROGRAM_AMBIENT_OCCLUSION, 2.0f, 1, false, false},          // 3 ambient occlusion
    {PASS, PROGRAM_GUIDED_UPSAMPLE, 2.0f, 1, false, false},            // 4 guided upsampling
    {PASS_WITHOUT_PROGRAM, NO_PROGRAM, 2.0f, 1, false, false},         // 5 reflection pass
    {PASS, PROGRAM_FIREFLY_SUPPRESS, 2.0f, 1, false, false},           // 6 firefly suppression
    {MIP_CHAIN, PROGRAM_REFLECTION_PYRAMID, 2.0f, 1, false, false},    // 7 reflection pyramid and resolve
    {PASS_WITHOUT_PROGRAM, NO_PROGRAM, 1.0f, 0, false, false},         // 8 final pass, onto the bound framebuffer
};
static_assert(sizeof kSceneNodes / sizeof kSceneNodes[0] == SCENE_NODE_FINAL, "a row for each scene node");

const WireRow kSceneWiring[] = {
    {kClear, SCENE_NODE_REFLECTION, 0}, {kClear, SCENE_NODE_PYRAMID, 0},
    {kClear, SCENE_NODE_FINAL, 0}, {kClear, SCENE_NODE_OCCLUSION, 0},
    // occlusion: G-buffer 0, 1
    {SCENE_NODE_GBUFFER, SCENE_NODE_OCCLUSION, 0}, {SCENE_NODE_GBUFFER, SCENE_NODE_OCCLUSION, 1},
    // upsampling: + G-buffer 0, 1
    {SCENE_NODE_GBUFFER, SCENE_NODE_UPSAMPLE, 0}, {SCENE_NODE_GBUFFER, SCENE_NODE_UPSAMPLE, 1},
    // reflection: G-buffer 0, 1
    {SCENE_NODE_GBUFFER, SCENE_NODE_REFLECTION, 0}, {SCENE_NODE_GBUFFER, SCENE_NODE_REFLECTION, 1},
    // pyramid: reflections, G-buffer 1, 0, 2
    {SCENE_NODE_FIREFLY, SCENE_NODE_PYRAMID, 0}, {SCENE_NODE_GBUFFER, SCENE_NODE_PYRAMID, 1},
    {SCENE_NODE_GBUFFER, SCENE_NODE_PYRAMID, 0}, {SCENE_NODE_GBUFFER, SCENE_NODE_PYRAMID, 2},
    // final: the whole G-buffer, reflections, occlusion, raw occlusion
    {SCENE_NODE_GBUFFER, SCENE_NODE_FINAL, 0}, {SCENE_NODE_GBUFFER, SCENE_NODE_FINAL, 1},
    {SCENE_NODE_GBUFFER, SCENE_NODE_FINAL, 2}, {SCENE_NODE_GBUFFER, SCENE_NODE_FINAL, 3},
    {SCENE_NODE_PYRAMID, SCENE_NODE_FINAL, 0}, {SCENE_NODE_UPSAMPLE, SCENE_NODE_FINAL, 0},
    {SCENE_NODE_OCCLUSION, SCENE_NODE_FINAL, 0},
};

int32_t addRow(RenderGraph& graph, const NodeRow& row, ParticleNode* particles) {
  const int32_t w = screenWidth;
  const int32_t h = screenHeight;
  switch (row.kind) {
    case PASS:
      return graph.addPass(row.program, row.scale, row.colourCount, row.mipmaps, false, row.hasDepth);
    case PASS_WITHOUT_PROGRAM:
      return graph.addPassWithoutProgram(row.scale, row.colourCount, row.mipmaps, false, row.hasDepth);
    case PARTICLES:
      return graph.addNode(particles);
    case TEMPORAL:
      return graph.addNode(new TemporalNode(w, h));
    case BLUR_PYRAMID:
      return graph.addNode(new BlurPyramidNode(w, h, false));
    case FEEDBACK:
      return graph.addNode(new FeedbackNode(w, h, row.program, row.colourCount, row.mipmaps, false));
    case MIP_CHAIN:
      return graph.addNode(new MipChainNode(w, h, row.scale));
  }
  return -1;
}

template <int32_t N, int32_t M>
RenderGraph* buildGraph(int32_t sceneColourCount, bool sceneMipmaps, const NodeRow (&nodes)[N],
                        const WireRow (&wiring)[M], ParticleNode* particles) {
  RenderGraph* graph = new RenderGraph(screenWidth, screenHeight, sceneColourCount, sceneMipmaps);
  for (const NodeRow& row : nodes) addRow(*graph, row, particles);
  for (const WireRow& wire : wiring) {
    if (wire.from == kClear) {
      graph->clearInputs(wire.to);
    } else {
      graph->connect(wire.from, wire.to, wire.output);
    }
  }
  return graph;
}
}  // namespace

const int32_t SCENE_PROGRAM_NODES[4] = {SCENE_NODE_COARSE, SCENE_NODE_GBUFFER, SCENE_NODE_REFLECTION,
                                        SCENE_NODE_FINAL};

RenderGraph* buildPostGraph(ParticleNode*& particles) {
  // The particle node exists before its graph, as node 1 of the table.
  particles = new ParticleNode(screenWidth, screenHeight, kPostNodes[0].colourCount, kPostNodes[0].mipmaps, false);
  return buildGraph(2, true, kPostNodes, kPostWiring, particles);
}

RenderGraph* buildSceneGraph() {
  RenderGraph* graph = buildGraph(1, false, kSceneNodes, kSceneWiring, nullptr);
  for (int32_t index : SCENE_PROGRAM_NODES) graph->node(index)->sendsNodeIndex = true;
  return graph;
}
