// Painting of the hull atlas: one painter per region draws base colour,
// metallic, roughness and a height field (in pixels, up out of the skin) for
// every texel; markings and stripes from the atlas table go on top. Layers 0,
// 1 and 2 are all read from this one canvas, so they match texel for texel.
#pragma once

#include <vector>

#include "tools/images/fonts.h"
#include "tools/images/hull_atlas.h"
#include "tools/images/image.h"

namespace images {

struct HullTexel {
  float r = 0, g = 0, b = 0;
  float metallic = 0, roughness = 1;
  float height = 0;
};

struct HullCanvas {
  int width = 0, height = 0;
  std::vector<HullTexel> texels;
  HullCanvas(int w, int h) : width(w), height(h), texels(size_t(w) * size_t(h)) {}
  HullTexel& at(int x, int y) { return texels[size_t(y) * size_t(width) + size_t(x)]; }
  const HullTexel& at(int x, int y) const { return texels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The atlas must have the regions fuselage, wing, wing_under, nacelle, fin
// and decals, and the materials the painters use (see hull_atlas.txt).
HullCanvas paintHull(const HullAtlas& atlas, FontLibrary& fonts);

Image baseColourLayer(const HullCanvas& canvas);  // layer 0: rgb, alpha 1
Image materialLayer(const HullCanvas& canvas);    // layer 1: metallic, roughness, 0, 1

}  // namespace images
