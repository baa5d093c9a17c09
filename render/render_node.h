// RenderNode: one step of a render graph. It owns a render target (none
// when made with colour count 0), samples the textures of `inputs` on units
// 0 … n − 1 and draws into its target. Nodes are allocated zero-filled, so
// fields a constructor leaves alone read as zero.
#pragma once
#include <cstdint>

#include "core/dyn_array.h"
#include "render/render_target.h"

class RenderNode {
 public:
  RenderTarget* target;  // owned; null for colour count 0
  DynArray<uint32_t> inputs;
  int32_t width;  // size before scaling (the graph's size)
  int32_t height;
  bool renderOnce;
  bool hasRendered;
  bool mipmaps;  // regenerate the target's mip chains after every pass
  float scale;   // the target is width / scale by height / scale
  bool sendsNodeIndex;

  RenderNode(int32_t width, int32_t height, float scale, int32_t colourCount, bool mipmaps, bool renderOnce,
             bool hasDepth);
  virtual ~RenderNode();
  RenderNode(const RenderNode&) = delete;
  RenderNode& operator=(const RenderNode&) = delete;

  virtual int32_t programIndex() { return 0; }
  virtual void setExtraUniform(int32_t, float) {}
  virtual void render(float time, int32_t index) = 0;
  virtual void setProgram(int32_t) {}
  virtual void resize(int32_t width, int32_t height);
  // Drops what the node keeps from earlier evaluations, so that its next
  // render starts as its first one did (a tool that jumps in time). Nodes
  // that keep nothing across evaluations do nothing.
  virtual void forgetHistory() {}

  void beginPass();
  void endPass();
  void clearInputs() { inputs.clear(); }
  void addInput(uint32_t texture) { inputs.push(texture); }
  // Every colour texture of `other`'s target, in order.
  void addInputsFrom(const RenderNode& other);

 protected:
  // The render-once rule: true when this evaluation is to be skipped.
  bool skipsRender() const { return renderOnce && hasRendered; }
};

// Binds every colour texture of `target` in turn, enables 2D texturing and
// regenerates its mip chain; the last texture stays bound.
void generateMipmaps(const RenderTarget& target);
