// Render graph construction, automatic connection and evaluation.
#include "render/render_graph.h"

#include "core/demo_globals.h"
#include "render/load_slices.h"
#include "render/pass_profiler.h"
#include "render/shader_pass_node.h"
#include "shaders/uniform_bindings.h"

// Builds a chain of nodes and runs it in index order, with node 0 as the scene's own target. A
// frame starts with beginFrame, which matches sizes and opens node 0's pass; the scene is drawn,
// and render with first 1 closes that pass before running the other nodes. Nodes are joined by
// texture names stored as inputs, so a node has to come after the ones it reads to see this
// frame's result.
RenderGraph::RenderGraph(int32_t width, int32_t height, int32_t sceneColourCount, bool sceneMipmaps)
    : width(width), height(height), nodes(), profiler(nullptr) {
  addPass(0, 1.0f, sceneColourCount, sceneMipmaps, false, true);
}

int32_t RenderGraph::append(RenderNode* node) {
  nodes.push(node);
  // Node 0 has no predecessor and starts without inputs. For later nodes the one before must own a
  // target, because addInputsFrom reads it unchecked.
  if (nodes.count > 1) node->addInputsFrom(*nodes.items[nodes.count - 2]);
  return nodes.count - 1;
}

int32_t RenderGraph::addNode(RenderNode* node) { return append(node); }

int32_t RenderGraph::addPass(int32_t program, float scale, int32_t colourCount, bool mipmaps, bool renderOnce,
                             bool hasDepth) {
  RenderNode* node =
      program == NO_PROGRAM
          ? new ShaderPassNode(width, height, scale, colourCount, mipmaps, renderOnce, hasDepth)
          : new ShaderPassNode(width, height, program, scale, colourCount, mipmaps, renderOnce, hasDepth);
  return append(node);
}

int32_t RenderGraph::addPassWithoutProgram(float scale, int32_t colourCount, bool mipmaps, bool renderOnce,
                                           bool hasDepth) {
  return addPass(NO_PROGRAM, scale, colourCount, mipmaps, renderOnce, hasDepth);
}

void RenderGraph::connect(int32_t from, int32_t to, int32_t output) {
  // Appends to the inputs already there, and their order decides the units. After clearInputs(3),
  // connect(1, 3, 0) and connect(2, 3, 0) put node 1 on unit 0 and node 2 on unit 1.
  nodes.items[to]->addInput(nodes.items[from]->target->colourTexture(output));
}

void RenderGraph::syncSize() {
  if (screenWidth == width && screenHeight == height) return;
  for (int32_t i = 0; i < nodes.count; ++i) nodes.items[i]->resize(screenWidth, screenHeight);
  width = screenWidth;
  height = screenHeight;
}

void RenderGraph::forgetHistory() {
  for (int32_t i = 0; i < nodes.count; ++i) nodes.items[i]->forgetHistory();
}

void RenderGraph::beginFrame() {
  // Resizing comes before the bind, so the scene pass opens on a target of the current size.
  syncSize();
  nodes.items[0]->beginPass();
}

void RenderGraph::render(float time, int32_t first, int32_t last) {
  // Tested before the clamp, so a frame can be split: with five nodes, ranges 1 to 3 and 3 to
  // ALL_NODES run nodes 1, 2 and then 3, 4, and only the first call ends the scene pass.
  if (first == 1) nodes.items[0]->endPass();
  if (first < 1) first = 1;
  if (last > nodes.count) last = nodes.count;
  for (int32_t i = first; i < last; ++i) {
    if (profiler) profiler->beginNode(i);
    nodes.items[i]->render(time, i);
    if (profiler) profiler->endNode(i);
    endLoadSlice();  // a graph rendered while loading answers the window between its passes
  }
}

void RenderGraph::setNodeUniform1f(int32_t index, int32_t location, float value) {
  // GL keeps uniform values per program, so nodes sharing a program index also share what is set
  // here.
  setFloatIfPresent(nodes.items[index]->programIndex(), location, value);
}

void RenderGraph::setNodeUniform2fv(int32_t index, int32_t location, int32_t count, const float* values) {
  setVec2IfPresent(nodes.items[index]->programIndex(), location, count, values);
}

void RenderGraph::setNodeUniform3fv(int32_t index, int32_t location, int32_t count, const float* values) {
  setVec3IfPresent(nodes.items[index]->programIndex(), location, count, values);
}
