// When the desktop refuses the 1280x720 mode (Wayland compositors, some
// drivers), the window covers the desktop at its own size and the engine
// still draws its 1280x720 picture into the lower-left corner of the back
// buffer. Before each swap this copies that picture into a texture and draws
// it back centred and scaled with its aspect, black bars around it.
#pragma once
#include <cstdint>

class ScaledPresent {
 public:
  void setPicture(int32_t width, int32_t height);
  void configure(int32_t windowWidth, int32_t windowHeight, int32_t drawableWidth, int32_t drawableHeight);
  bool active() const { return active_; }
  void apply();

 private:
  int32_t pictureWidth_ = 1280, pictureHeight_ = 720;
  int32_t drawableWidth_ = 0, drawableHeight_ = 0;
  bool active_ = false;
  uint32_t texture_ = 0;
};
