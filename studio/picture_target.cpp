// The redirect is the engine's default-framebuffer hook
// (render/framebuffer.h): the engine binds that framebuffer wherever it
// means the window's, so the show draws into the picture.
#include "studio/picture_target.h"

#include <cstring>
#include <vector>

#include "gl/gl_entry_table.h"
#include "render/framebuffer.h"

// Keeps a colour and a depth texture on one framebuffer and switches the engine's default
// framebuffer between it and the window. create must run before redirect or read, with the GL
// context current, since the others use its framebuffer name and size. After drawing, the picture
// is reached as a texture or copied out by read.
void PictureTarget::create(int32_t width, int32_t height) {
  width_ = width;
  height_ = height;
  // The names are made once; a later call only gives the same textures new storage, so a texture
  // name taken earlier still holds after a resize.
  if (!framebuffer_) {
    glGenFramebuffers(1, &framebuffer_);
    glGenTextures(1, &colour_);
    glGenTextures(1, &depth_);
  }
  glBindTexture(GL_TEXTURE_2D, colour_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, depth_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
  bindDefaultFramebuffer();
}

void PictureTarget::redirect(bool on) {
  setDefaultFramebuffer(on ? framebuffer_ : 0);
  bindDefaultFramebuffer();
  // The show draws its last pass into the default framebuffer over the
  // viewport it finds, as into its screen-sized window: the picture's.
  if (on) glViewport(0, 0, width_, height_);
}

// Binds 0 directly, because bindDefaultFramebuffer would bind the picture while the redirect is
// on.
void PictureTarget::bindWindow() const { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

void PictureTarget::read(uint8_t* rgba) const {
  GLint previous = 0;
  // Only the read binding is changed and put back; the draw binding is left as it is.
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<uint8_t> bottomUp(static_cast<size_t>(width_) * height_ * 4);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  const size_t row = static_cast<size_t>(width_) * 4;
  // GL hands over the bottom row first, so rows are copied in reverse: at height 3, output row 0
  // comes from row 2. The caller's buffer needs width * height * 4 bytes.
  for (int32_t y = 0; y < height_; ++y)
    std::memcpy(rgba + static_cast<size_t>(y) * row, bottomUp.data() + static_cast<size_t>(height_ - 1 - y) * row, row);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
}
