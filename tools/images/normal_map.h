// Tangent-space normals from a height field.
//
// The mesh program builds its tangent frame from screen-space derivatives
// without the sign of the texture mapping's determinant. For a texture laid
// upright on a surface seen from outside (u to the right, v up, so the PNG's
// top row at the top), that frame's tangent points to -u (towards the PNG's
// left) and its bitangent to +v (towards the PNG's top). In that frame a
// height field h(x, y) of PNG pixels (x right, y down) has the normal
// normalize(dh/dx, dh/dy, 1): a bump reads red above 0.5 on its left flank
// (where it rises towards +x) and green above 0.5 on its top flank (where it
// rises towards +y). Encoded as rgb = 0.5 + 0.5 n, alpha 1. A mesh that lays
// a region mirrored flips both frame vectors, and its bumps read as dents.
#pragma once

#include <vector>

#include "tools/images/image.h"

namespace images {

struct HeightField {
  int width = 0, height = 0;
  std::vector<float> h;  // pixels, row 0 at the top
  float at(int x, int y) const;  // clamps to the border
};

// Central differences, clamped at the image border; `strength` scales the
// slopes before normalizing.
Image normalsFromHeight(const HeightField& field, float strength = 1.0f);

}  // namespace images
