// Framebuffer: a thin handle around one GL framebuffer name. It remembers
// whether it believes itself bound, so that redundant binds are skipped;
// the flag follows only this handle's own bind and unbind calls.
#pragma once
#include <cstdint>

// The framebuffer that stands for the window's: the engine binds it wherever
// it means the screen (the last pass of the post graph draws into it, the
// captures and passes unbind to it). 0, the window, unless a developer
// program installs its own: the studio draws the show into a picture of its
// own and scales that into its window. Changed between frames only.
void setDefaultFramebuffer(uint32_t name);
uint32_t defaultFramebuffer();
// Binds it to GL_FRAMEBUFFER.
void bindDefaultFramebuffer();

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
