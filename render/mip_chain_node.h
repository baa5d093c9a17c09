// MipChainNode: program reflection_pyramid builds a two-texture pyramid (levels 0 to 8),
// each level read from the one below, then program reflection_resolve composes the output
// from the whole pyramid on units 0 and 1 and the remaining inputs on units
// 2 … n − 1. The pyramid is sized from the screen at construction and is
// not resized with the node. A pyramid smaller than 256 texels both ways has
// fewer levels; the node draws only the levels it has.
#pragma once
#include "render/render_node.h"

constexpr int32_t MIP_CHAIN_LEVELS = 9;

// Levels of the chain for a pyramid of width x height: MIP_CHAIN_LEVELS, or
// fewer when the texture's full mip chain is shorter.
int32_t mipChainLevels(int32_t width, int32_t height);

class MipChainNode : public RenderNode {
 public:
  RenderTarget* pyramidTarget;
  int32_t levelCount;  // levels drawn and sampled, 1 to MIP_CHAIN_LEVELS

  MipChainNode(int32_t width, int32_t height, float scale);
  ~MipChainNode() override;

  void render(float time, int32_t index) override;
};
