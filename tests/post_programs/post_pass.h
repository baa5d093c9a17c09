// Test harness for the post and lighting programs: compiles a fragment text
// from data/shaders with the shared full-screen vertex stage, makes small
// RGBA32F input textures and render targets, draws one pass and reads the
// result back. It drives the programs the way the render nodes do (inputs on
// units 0..n-1, uniforms by explicit location) without needing the nodes.
#pragma once
#include <array>
#include <cstddef>
#include <vector>

#include "gl/gl_entry_table.h"

using Pixels = std::vector<float>;  // RGBA f32, rows bottom-up

// Compiles and links once per process; fails the current test (and returns 0)
// with the info log when the text does not compile or link on this driver.
GLuint postProgram(const char* fragmentFile);

// An RGBA32F texture of w x h from `rgba` (w * h * 4 floats), linear filtered,
// clamped at the edges; with `mipmapped` its full chain is generated.
GLuint makeTexture(int width, int height, const Pixels& rgba, bool mipmapped = false);
// A texture whose every texel is `rgba`.
GLuint makeFlatTexture(int width, int height, std::array<float, 4> rgba, bool mipmapped = false);
void deleteTexture(GLuint texture);

// A framebuffer with `colourCount` RGBA32F colour textures of w x h.
struct PassTarget {
  PassTarget(int width, int height, int colourCount = 1);
  ~PassTarget();
  PassTarget(const PassTarget&) = delete;
  PassTarget& operator=(const PassTarget&) = delete;
  Pixels read(int attachment = 0) const;
  int width, height, colourCount;
  GLuint framebuffer = 0;
  GLuint textures[4] = {};
};

// One binding of a texture to a unit for a draw.
struct UnitTexture {
  int unit;
  GLuint texture;
  GLenum target = GL_TEXTURE_2D;
};

// Draws the full-screen triangle with `program` (already current, uniforms
// set) into `target` with the given textures bound, then unbinds them.
void drawPass(PassTarget& target, const std::vector<UnitTexture>& units);

// Uniform helpers: make `program` current and set a location.
void setUniform(GLuint program, int location, float x);
void setUniform(GLuint program, int location, float x, float y);
void setUniform(GLuint program, int location, float x, float y, float z);
void setUniform(GLuint program, int location, float x, float y, float z, float w);
void setUniformInt(GLuint program, int location, int value);

// Pixel (x, y) of a read-back image, channel c.
inline float at(const Pixels& p, int width, int x, int y, int c) {
  return p[(static_cast<size_t>(y) * width + x) * 4 + c];
}

// Deterministic pseudo-random pixels in [lo, hi) per channel.
Pixels randomPixels(int width, int height, float lo, float hi, unsigned seed);
