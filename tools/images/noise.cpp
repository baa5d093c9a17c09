// Integer hash and tileable value noise.
#include "tools/images/noise.h"

#include <cmath>

namespace images {

// Builds repeatable noise in stages: hash3 mixes a lattice point and a seed into 32 bits, hash01
// scales that to a float, valueNoise blends four such corner values and fbm sums octaves of it. No
// state is kept, so equal arguments give equal results.
uint32_t hash3(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B9u;
  h ^= uint32_t(x) * 0x85EBCA6Bu;
  h = (h << 13) | (h >> 19);
  h ^= uint32_t(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

float hash01(int32_t x, int32_t y, uint32_t seed) {
  // A float holds the top 24 bits exactly, so the largest result, 16777215 / 16777216, stays below
  // 1.
  return float(hash3(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

namespace {
int wrap(int i, int period) {
  if (period <= 0) return i;
  // The remainder takes the sign of i: with period 4, -1 gives -1, which becomes 3.
  int m = i % period;
  return m < 0 ? m + period : m;
}
// The slope is zero at 0 and 1, so neighbouring cells join without a crease.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
}  // namespace

float valueNoise(float x, float y, float cell, int periodX, int periodY, uint32_t seed) {
  float fx = x / cell, fy = y / cell;
  float ix = std::floor(fx), iy = std::floor(fy);
  float tx = fade(fx - ix), ty = fade(fy - iy);
  int x0 = wrap(int(ix), periodX), x1 = wrap(int(ix) + 1, periodX);
  int y0 = wrap(int(iy), periodY), y1 = wrap(int(iy) + 1, periodY);
  float a = hash01(x0, y0, seed), b = hash01(x1, y0, seed);
  float c = hash01(x0, y1, seed), d = hash01(x1, y1, seed);
  float top = a + (b - a) * tx;
  float bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

float fbm(float x, float y, float cell, int periodX, int periodY, int octaves, uint32_t seed) {
  float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
  for (int i = 0; i < octaves; ++i) {
    sum += amplitude * valueNoise(x, y, cell, periodX, periodY, seed + uint32_t(i) * 7919u);
    total += amplitude;
    amplitude *= 0.5f;
    cell *= 0.5f;
    periodX *= 2;
    periodY *= 2;
  }
  // Three octaves give a total of 1.75; octaves must be at least 1, or this divides zero by zero.
  return sum / total;
}

}  // namespace images
