// Framebuffer handle: binds only when the handle is not already bound.
#include "render/framebuffer.h"

#include "gl/gl_entry_table.h"

namespace {
// Tracks binding per handle and sends each unbind to a replaceable default framebuffer instead of
// a fixed 0.
uint32_t defaultName = 0;
}

void setDefaultFramebuffer(uint32_t name) { defaultName = name; }

uint32_t defaultFramebuffer() { return defaultName; }

void bindDefaultFramebuffer() { glBindFramebuffer(GL_FRAMEBUFFER, defaultName); }

void Framebuffer::create() {
  bound = false;
  glGenFramebuffers(1, &name);
}

void Framebuffer::bind() {
  if (bound) return;
  glBindFramebuffer(GL_FRAMEBUFFER, name);
  bound = true;
}

void Framebuffer::unbind() {
  // A handle that is not bound leaves the current binding alone, so a second unbind cannot
  // displace another framebuffer.
  if (!bound) return;
  bindDefaultFramebuffer();
  bound = false;
}

void Framebuffer::attach(uint32_t attachment, uint32_t textureTarget, uint32_t texture, int32_t level) {
  glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, textureTarget, texture, level);
}

bool Framebuffer::isComplete() const {
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void Framebuffer::destroy() {
  // Deleting a bound framebuffer makes GL fall back to 0, so the installed default is bound first.
  unbind();
  glDeleteFramebuffers(1, &name);
}
