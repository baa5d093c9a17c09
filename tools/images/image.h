// Float RGBA pictures and single-channel coverage masks that the layer
// generators paint into, and their conversion to the 8-bit RGBA the PNGs hold.
// Row 0 is the top row of the PNG (the row the engine uploads at t = 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace images {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kLayerCount = 8;

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgba> px;

  Image() = default;
  Image(int w, int h) : width(w), height(h), px(size_t(w) * size_t(h)) {}
  Rgba& at(int x, int y) { return px[size_t(y) * size_t(width) + size_t(x)]; }
  const Rgba& at(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
};

// Coverage in [0, 1]; reads outside the mask give 0.
struct Mask {
  int width = 0;
  int height = 0;
  std::vector<float> a;

  Mask() = default;
  Mask(int w, int h) : width(w), height(h), a(size_t(w) * size_t(h)) {}
  float at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0.0f;
    return a[size_t(y) * size_t(width) + size_t(x)];
  }
  // Porter-Duff "over" of one more coverage sample, so overlapping glyphs
  // and strokes never exceed full coverage.
  void cover(int x, int y, float c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    float& d = a[size_t(y) * size_t(width) + size_t(x)];
    d = d + c - d * c;
  }
};

// Clamps each channel to [0, 1] and rounds to the nearest 8-bit step.
std::vector<uint8_t> toRgba8(const Image& img);

}  // namespace images
