// MipChainNode: program 19 builds a two-texture pyramid (levels 0 to 8),
// each level read from the one below, then program 18 composes the output
// from the whole pyramid on units 0 and 1 and the remaining inputs on units
// 2 … n − 1. The pyramid is sized from the screen at construction and is
// not resized with the node.
#pragma once
#include "render/render_node.h"

constexpr int32_t MIP_CHAIN_LEVELS = 9;

class MipChainNode : public RenderNode {
 public:
  RenderTarget* pyramidTarget;

  MipChainNode(int32_t width, int32_t height, float scale);
  ~MipChainNode() override;

  void render(float time, int32_t index) override;
};
