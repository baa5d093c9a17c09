// Framebuffer: a thin handle around one GL framebuffer name. It remembers
// whether it believes itself bound, so that redundant binds are skipped;
// the flag follows only this handle's own bind and unbind calls.
#pragma once
#include <cstdint>

struct Framebuffer {
  bool bound;
  uint32_t name;

  void create();
  void bind();
  void unbind();
  // Acts on whatever framebuffer is bound.
  void attach(uint32_t attachment, uint32_t textureTarget, uint32_t texture, int32_t level);
  bool isComplete() const;
  void destroy();
};
