// Small GL helpers for the shader tests: float textures and targets, one
// program of the table built on its own, a full-screen draw, read-back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gl/gl_entry_table.h"

struct FloatTarget {
  GLuint framebuffer = 0;
  std::vector<GLuint> textures;
  int width = 0;
  int height = 0;
};

// An RGBA32F texture; `rgba` may be null (zeros). Linear filtering, clamped.
GLuint makeTexture(int width, int height, const float* rgba);
// A framebuffer with `count` RGBA32F colour attachments, all drawn.
FloatTarget makeTarget(int width, int height, int count = 1);
// Binds the target with its viewport.
void bindTarget(const FloatTarget& target);
// RGBA floats of attachment `index`, rows bottom-up.
std::vector<float> readTarget(const FloatTarget& target, int index = 0);

// Builds program `index` from the table's stages into a fresh GL program
// (not the table's own name); the program is left current. Fails the test
// when a stage does not compile or the program does not link.
GLuint buildTableProgram(int index);

// The full-screen triangle every pass draws.
void drawFullScreenTriangle();

// Uniform setters by location on the current program.
void setFloat(int location, float v);
void setVec2(int location, float x, float y);
void setVec3(int location, float x, float y, float z);

// The pixel (x, y) of an RGBA image of the given width.
inline const float* pixelAt(const std::vector<float>& image, int width, int x, int y) {
  return image.data() + (static_cast<size_t>(y) * width + x) * 4;
}
