// The show's picture in a framebuffer of its own. The show draws its last
// pass into the engine's default framebuffer (the window's unless set,
// render/framebuffer.h); the studio's window is of any size and also
// carries the strip, so while the redirect is on, the picture is that
// default framebuffer. The studio then draws the picture scaled into the
// real window.
#pragma once
#include <cstdint>

class PictureTarget {
 public:
  // A colour texture (RGBA8, linear filtering) and a depth buffer of
  // width x height; call again to change the size.
  void create(int32_t width, int32_t height);
  // On: the picture is the engine's default framebuffer (and bound now,
  // the viewport its whole size). Off: the window is again, and bound.
  void redirect(bool on);
  // The window's framebuffer, whatever the redirect.
  void bindWindow() const;

  uint32_t texture() const { return colour_; }
  uint32_t framebuffer() const { return framebuffer_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  // RGBA8 rows top-down.
  void read(uint8_t* rgba) const;

 private:
  uint32_t framebuffer_ = 0, colour_ = 0, depth_ = 0;
  int32_t width_ = 0, height_ = 0;
};
