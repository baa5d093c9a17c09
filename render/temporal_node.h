// TemporalNode: program temporal_accumulation with a per-pixel history kept across frames in
// two ping-pong textures. Last frame's history is sampled on unit 1 (in
// place of any input there) and this frame's is written through colour
// attachment 1, so the target's own second texture is never drawn into.
#pragma once
#include "render/render_node.h"


class TemporalNode : public RenderNode {
 public:
  uint32_t historyTextures[2];  // [0] is the newest after a render

  TemporalNode(int32_t width, int32_t height);
  ~TemporalNode() override;

  void render(float time, int32_t index) override;
  // Reallocates and clears the history only; the node's own target and
  // stored size stay as they are.
  void resize(int32_t width, int32_t height) override;
  // Clears both history textures to zero, as at creation: the next render
  // blends no earlier picture in.
  void forgetHistory() override;

 private:
  void allocateAndClearHistory(int32_t width, int32_t height);
  void clearHistory(int32_t width, int32_t height, bool reallocate);
  // The size the history was last allocated at (resize changes it, not the
  // node's stored size).
  int32_t historyWidth_ = 0;
  int32_t historyHeight_ = 0;
};
