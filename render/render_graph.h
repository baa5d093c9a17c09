// RenderGraph: an ordered list of render nodes joined by texture edges. Node
// 0 is the drawing destination of the scene (beginFrame binds it, render
// ends its pass); render evaluates the other nodes in index order. An edge
// is the GL name of a colour texture, captured when the edge is made; a new
// node is fed every output of the node before it unless rewired with
// clearInputs and connect. No scheduling, sorting or dirty tracking.
#pragma once
#include <cstdint>

#include "core/dyn_array.h"
#include "render/render_node.h"

class PassProfiler;

// Program value that marks a pass made without a program.
constexpr int32_t NO_PROGRAM = 31337;
// `last` of render meaning "up to the last node".
constexpr int32_t ALL_NODES = 9999;

class RenderGraph {
 public:
  int32_t width;
  int32_t height;
  DynArray<RenderNode*> nodes;
  // Tools and benchmarks time every node's render with it; null in the show.
  PassProfiler* profiler;

  RenderGraph(int32_t width, int32_t height, int32_t sceneColourCount, bool sceneMipmaps);

  int32_t addNode(RenderNode* node);
  int32_t addPass(int32_t program, float scale, int32_t colourCount, bool mipmaps, bool renderOnce, bool hasDepth);
  int32_t addPassWithoutProgram(float scale, int32_t colourCount, bool mipmaps, bool renderOnce, bool hasDepth);
  void connect(int32_t from, int32_t to, int32_t output);
  void clearInputs(int32_t index) { nodes.items[index]->clearInputs(); }
  RenderNode* node(int32_t index) const { return nodes.items[index]; }
  int32_t nodeCount() const { return nodes.count; }
  void setNodeProgram(int32_t index, int32_t program) { nodes.items[index]->setProgram(program); }

  // Resizes every node to the screen size when that has changed.
  void syncSize();
  // Every node drops what it keeps from earlier frames (RenderNode::forgetHistory).
  void forgetHistory();
  void beginFrame();
  // Evaluates nodes first … last − 1 (node 0 never; last clamped to the
  // node count); first == 1 ends node 0's pass before.
  void render(float time, int32_t first, int32_t last);

  // Per-node uniforms on the node's program, only where it has `location`.
  void setNodeUniform1f(int32_t index, int32_t location, float value);
  void setNodeUniform2fv(int32_t index, int32_t location, int32_t count, const float* values);
  void setNodeUniform3fv(int32_t index, int32_t location, int32_t count, const float* values);

 private:
  int32_t append(RenderNode* node);
};
