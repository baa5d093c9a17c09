// The normal map's convention on a small dome: which way each flank tilts in
// the mesh program's tangent frame (see tools/images/normal_map.h).
#include <gtest/gtest.h>

#include <cmath>

#include "tools/images/normal_map.h"

namespace images {
namespace {

HeightField dome(int size, float radius, float peak) {
  HeightField f{size, size, std::vector<float>(size_t(size) * size_t(size))};
  float c = size * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
      f.h[size_t(y) * size_t(size) + size_t(x)] = d < radius ? peak * std::sqrt(1 - d * d / (radius * radius)) : 0;
    }
  return f;
}

TEST(NormalMap, DomeFlanksTiltAwayFromItsTop) {
  Image n = normalsFromHeight(dome(32, 10, 4));
  struct Probe {
    const char* flank;
    int x, y;
    float redSign, greenSign;  // sign of (channel - 0.5)
  };
  // PNG rows grow downwards; the frame's red axis points to the image's
  // left and its green axis to the image's top.
  const Probe probes[] = {
      {"left", 10, 16, +1, 0},
      {"right", 21, 16, -1, 0},
      {"top", 16, 10, 0, +1},
      {"bottom", 16, 21, 0, -1},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.flank);
    const Rgba& c = n.at(p.x, p.y);
    if (p.redSign != 0) {
      EXPECT_GT((c.r - 0.5f) * p.redSign, 0.05f);
    }
    if (p.greenSign != 0) {
      EXPECT_GT((c.g - 0.5f) * p.greenSign, 0.05f);
    }
    EXPECT_GT(c.b, 0.5f);
  }
}

TEST(NormalMap, FlatGroundEncodesStraightUp) {
  HeightField flat{8, 8, std::vector<float>(64, 3.0f)};
  Image n = normalsFromHeight(flat);
  std::vector<uint8_t> bytes = toRgba8(n);
  for (size_t i = 0; i < bytes.size(); i += 4) {
    ASSERT_EQ(bytes[i + 0], 128);
    ASSERT_EQ(bytes[i + 1], 128);
    ASSERT_EQ(bytes[i + 2], 255);
    ASSERT_EQ(bytes[i + 3], 255);
  }
}

}  // namespace
}  // namespace images
