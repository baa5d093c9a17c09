// Flat 2D drawing in the studio's window: rectangles, lines, the picture's
// texture and text in stb_easy_font's small built-in bitmap-like font. Pixel
// coordinates from the top left. Fixed-function GL of the compatibility
// context, with program 0; begin() saves and end() restores the state that
// the show's passes rely on.
#pragma once
#include <cstdint>

struct Rgba {
  float r, g, b, a;
};

namespace draw2d {

void begin(int32_t width, int32_t height);
void end();

void rect(float x, float y, float w, float h, Rgba colour);
void line(float x0, float y0, float x1, float y1, Rgba colour);
void texture(uint32_t texture, float x, float y, float w, float h);
// Text of `scale` x 7 pixels cap height at (x, y), the top left. Returns its
// width in pixels.
float text(float x, float y, const char* text, Rgba colour, float scale = 1.0f);
float textWidth(const char* text, float scale = 1.0f);

}  // namespace draw2d
