// Small GLSL programs that tests install in place of a program index, so a
// node kind can be exercised with a fragment stage that writes what it saw
// (uniforms, units, levels) into its outputs.
#pragma once
#include <cstdint>

#include "core/dyn_array.h"

// Compiles the fullscreen vertex stage (out vec2 uv) with `fragment`, makes
// it program `index` and records its active uniform locations. A compile or
// link failure fails the current test with the info log.
void installFullscreenProgram(int32_t index, const char* fragment);
void installProgram(int32_t index, const char* vertex, const char* fragment);

// Value slots 0 … 399 in the parameter table (the camera lives at 20 to 29).
void ensureParamSlots();

// A 2D RGBA32F texture of `width` x `height` filled with one colour.
uint32_t makeFilledTexture(int32_t width, int32_t height, float r, float g, float b, float a);

// Colour texture level of `texture` at texel (x, y), as RGBA f32.
struct Texel {
  float r, g, b, a;
};
Texel readTexel(uint32_t texture, int32_t level, int32_t x, int32_t y);
