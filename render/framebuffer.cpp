// Framebuffer handle: binds only when the handle is not already bound.
#include "render/framebuffer.h"

#include "gl/gl_entry_table.h"

// Tracks the binding of one GL framebuffer in a flag; create gives name and flag their first
// values, so it must run before the other calls.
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
  if (!bound) return;
  // Returns to framebuffer 0, not to one that was bound earlier.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  bound = false;
}

void Framebuffer::attach(uint32_t attachment, uint32_t textureTarget, uint32_t texture, int32_t level) {
  glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, textureTarget, texture, level);
}

bool Framebuffer::isComplete() const {
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void Framebuffer::destroy() {
  // Clears the flag too, which deleting the name alone would leave set.
  unbind();
  glDeleteFramebuffers(1, &name);
}
