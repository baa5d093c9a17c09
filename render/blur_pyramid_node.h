// BlurPyramidNode: a Gaussian pyramid built with program blur_pyramid, level by level.
// Each level gets a horizontal pass into the scratch texture and a vertical
// pass into the output, each reading only the level below; level L of the
// output holds a wider blur than level L − 1. Only inputs[0] is used.
#pragma once
#include "render/render_node.h"

constexpr int32_t BLUR_PYRAMID_LEVELS = 8;

class BlurPyramidNode : public RenderNode {
 public:
  int32_t program;  // always 14
  RenderTarget* scratchTarget;

  BlurPyramidNode(int32_t width, int32_t height, bool renderOnce);
  ~BlurPyramidNode() override;

  void render(float time, int32_t index) override;
};
