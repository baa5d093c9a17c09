// The hull atlas shared by layers 0 (base colour), 1 (metallic, roughness)
// and 2 (normals): where each part of the craft's skin lies in the 1280x720
// image, the palette of materials, and the markings laid over the parts,
// all read from data/images/hull_atlas.txt (which documents the layout for
// whoever maps the craft's texture coordinates onto it).
//
// Region rectangles are in PNG pixels (x right, y down from the top row).
// The mesh program samples at (u, 1 - v) of the stored texture coordinate,
// so a mesh reaches pixel (x, y) with u = x / 1280 and v = 1 - y / 720.
// Every region is painted kGutterPx beyond its rectangle (continuing its
// pattern where it wraps, repeating its border otherwise), so filtering at
// a region's edge never picks up a neighbour.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/images/fonts.h"
#include "tools/images/source_file.h"

namespace images {

constexpr int kGutterPx = 4;

enum class Wrap { None, X, Y };

struct Region {
  std::string name;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
  Wrap wrap = Wrap::None;
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
};

// Base colour is linear (the shading uses it as read); metallic and
// roughness in [0, 1].
struct Material {
  float r = 0, g = 0, b = 0;
  float metallic = 0, roughness = 1;
};

// Painted lettering: text in a material, with a thin raised edge of paint.
struct HullMark {
  std::string region;
  TextStyle style;
  Align align = Align::Centre;
  float x = 0, baseline = 0;  // region pixels
  std::string material;
  std::string text;
};

// Diagonal warning stripes of two materials inside a rectangle.
struct HullStripes {
  std::string region;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // region pixels
  std::string first, second;
  float period = 20;
};

struct HullAtlas {
  std::vector<Region> regions;
  std::map<std::string, Material> materials;
  std::vector<HullMark> marks;
  std::vector<HullStripes> stripes;

  // Both throw std::runtime_error naming what is missing.
  const Region& region(const std::string& name) const;
  const Material& material(const std::string& name) const;
};

// Checks that regions lie inside the image and keep their gutters apart,
// and that every mark and stripe names a known region and material.
HullAtlas parseHullAtlas(const std::vector<SourceLine>& source);

}  // namespace images
