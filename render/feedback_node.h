// FeedbackNode: a pass that sees its own previous result. Its program draws
// into one of two state targets while sampling the other on unit 31, then
// the copy program copies the new state into the node's own target, so the output
// texture name never changes while the state ping-pongs.
#pragma once
#include "render/render_node.h"


class FeedbackNode : public RenderNode {
 public:
  int32_t program;
  RenderTarget* stateTargets[2];  // owned; [1] is the newest after a render

  FeedbackNode(int32_t width, int32_t height, int32_t program, int32_t colourCount, bool mipmaps, bool renderOnce);
  ~FeedbackNode() override;

  void render(float time, int32_t index) override;
  // Clears both states and the output to zero, as at creation.
  void forgetHistory() override;
};
