// Height field to tangent-space normal map.
#include "tools/images/normal_map.h"

#include <algorithm>
#include <cmath>

namespace images {

// Turns heights into normals: normalsFromHeight takes the slopes at each pixel from its four
// neighbours through this accessor, whose clamping lets it step one pixel past the border.
float HeightField::at(int x, int y) const {
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  return h[size_t(y) * size_t(width) + size_t(x)];
}

Image normalsFromHeight(const HeightField& field, float strength) {
  Image out(field.width, field.height);
  for (int y = 0; y < field.height; ++y) {
    for (int x = 0; x < field.width; ++x) {
      // In column 0 the left neighbour is the pixel itself, which halves the one-sided slope.
      float dx = 0.5f * (field.at(x + 1, y) - field.at(x - 1, y)) * strength;
      float dy = 0.5f * (field.at(x, y + 1) - field.at(x, y - 1)) * strength;
      float len = std::sqrt(dx * dx + dy * dy + 1.0f);
      out.at(x, y) = {0.5f + 0.5f * dx / len, 0.5f + 0.5f * dy / len, 0.5f + 0.5f / len, 1.0f};
    }
  }
  return out;
}

}  // namespace images
