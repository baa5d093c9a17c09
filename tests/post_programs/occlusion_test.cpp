// Programs ambient_occlusion and guided_upsample (guided smoothing) on small
// synthetic G-buffers: a flat wall is not occluded, a crease is, the sky is
// never occluded, and the smoothing averages within a surface without
// bleeding across a depth edge.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/post_programs/post_pass.h"
#include "devkit/gl_fixture.h"
#include "shaders/uniform_locations.h"

namespace {

constexpr int kFull = 64;          // G-buffer size
constexpr int kHalf = kFull / 2;   // occlusion pass size
const float kHalfTangent = std::tan(1.57075f * 60.0f / 180.0f);

struct Surface {
  float distance;   // along the view ray; 0 = sky
  float normal[3];  // world (= camera) space, zero for the sky
};

// The camera sits at the origin looking down -z with y up (camera space is
// world space), so the view ray of a texel is the one the programs build.
void viewRay(int x, int y, float ray[3]) {
  float tx = (x + 0.5f) / kFull - 0.5f, ty = (y + 0.5f) / kFull - 0.5f;
  float v[3] = {tx, ty, -0.5f / kHalfTangent};
  float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int i = 0; i < 3; ++i) ray[i] = v[i] / len;
}

// Hits the nearest of the planes dot(p, n) = offset (normal facing the eye).
Surface tracePlanes(int x, int y, const std::vector<std::array<float, 4>>& planes) {
  float ray[3];
  viewRay(x, y, ray);
  Surface best{0, {0, 0, 0}};
  for (const auto& p : planes) {
    float facing = ray[0] * p[0] + ray[1] * p[1] + ray[2] * p[2];
    if (facing >= 0) continue;
    float t = p[3] / facing;
    if (t > 0 && (best.distance == 0 || t < best.distance)) best = {t, {p[0], p[1], p[2]}};
  }
  return best;
}

struct GBuffer {
  explicit GBuffer(const std::function<Surface(int, int)>& scene) {
    Pixels g0(kFull * kFull * 4, 0.0f), g1(kFull * kFull * 4, 0.0f);
    for (int y = 0; y < kFull; ++y)
      for (int x = 0; x < kFull; ++x) {
        Surface s = scene(x, y);
        size_t i = (y * kFull + x) * 4;
        g0[i + 0] = g0[i + 1] = g0[i + 2] = 0.5f;
        g0[i + 3] = s.distance == 0 ? 1000.0f : s.distance;
        for (int c = 0; c < 3; ++c) g1[i + c] = s.normal[c];
      }
    colourDistance = makeTexture(kFull, kFull, g0);
    normalMetallic = makeTexture(kFull, kFull, g1);
  }
  ~GBuffer() {
    deleteTexture(colourDistance);
    deleteTexture(normalMetallic);
  }
  GLuint colourDistance, normalMetallic;
};

class OcclusionTest : public GlTest {
 protected:
  Pixels occlusion(const GBuffer& g, float radius) {
    GLuint program = postProgram("ambient_occlusion.frag.glsl");
    EXPECT_NE(program, 0u);
    setUniform(program, 1, 0.0f, 0.0f, 0.0f);
    setUniform(program, 2, 0.0f, 0.0f, -1.0f);
    setUniform(program, 3, 0.0f, 1.0f, 0.0f);
    setUniform(program, 4, 60.0f);
    setUniform(program, 11, radius);
    setUniform(program, LOCATION_TEXEL_SIZE, 1.0f / kHalf, 1.0f / kHalf);
    PassTarget target(kHalf, kHalf);
    drawPass(target, {{0, g.colourDistance}, {1, g.normalMetallic}});
    return target.read();
  }
  Pixels smoothed(const GBuffer& g, const Pixels& ao) {
    GLuint program = postProgram("guided_upsample.frag.glsl");
    EXPECT_NE(program, 0u);
    glUseProgram(program);
    GLuint aoTexture = makeTexture(kHalf, kHalf, ao);
    PassTarget target(kHalf, kHalf);
    drawPass(target, {{0, aoTexture}, {1, g.colourDistance}, {2, g.normalMetallic}});
    deleteTexture(aoTexture);
    return target.read();
  }
};

TEST_F(OcclusionTest, FlatWallIsOpenAndCreaseIsOccluded) {
  GBuffer wall([](int x, int y) { return tracePlanes(x, y, {{0, 0, 1, -5}}); });
  Pixels open = occlusion(wall, 0.5f);
  for (int i = 0; i < kHalf * kHalf; ++i) {
    ASSERT_NEAR(open[i * 4], 1.0f, 1e-4f) << "pixel " << i;
    ASSERT_EQ(open[i * 4 + 3], 1.0f);
  }

  // A floor (y = -1) meeting a back wall (z = -6): the floor next to the
  // wall sees less sky than the floor near the camera.
  GBuffer crease([](int x, int y) { return tracePlanes(x, y, {{0, 1, 0, -1}, {0, 0, 1, -6}}); });
  Pixels ao = occlusion(crease, 0.8f);
  // The crease line: the first half-resolution row (from the bottom) that
  // sees the wall.
  int creaseRow = -1;
  for (int y = 0; y < kFull && creaseRow < 0; ++y)
    if (tracePlanes(kFull / 2, y, {{0, 1, 0, -1}, {0, 0, 1, -6}}).normal[2] > 0.5f) creaseRow = y / 2;
  ASSERT_GT(creaseRow, 4);
  auto rowMean = [&](int y) {
    float sum = 0;
    for (int x = 8; x < 24; ++x) sum += ao[(y * kHalf + x) * 4];
    return sum / 16;
  };
  // Darkest in the corner, both on the floor and on the wall; open far from it.
  float nearCrease = std::fmin(rowMean(creaseRow), rowMean(creaseRow + 1));
  EXPECT_LT(rowMean(creaseRow - 1), 0.95f) << "the floor just before the wall";
  EXPECT_GT(rowMean(1), 0.95f) << "the floor near the camera";
  EXPECT_GT(rowMean(kHalf - 2), 0.95f) << "the wall far above the floor";
  EXPECT_LT(nearCrease, 0.85f);
}

TEST_F(OcclusionTest, GuidedSmoothingKeepsEdgesAndOpensTheSky) {
  // Left: a near wall; right: a far wall; the top rows are sky.
  auto scene = [](int x, int y) {
    if (y >= 48) return Surface{0, {0, 0, 0}};
    return x < 32 ? Surface{2.0f, {0, 0, 1}} : Surface{20.0f, {0, 0, 1}};
  };
  GBuffer g(scene);
  // Noisy occlusion: 0.2 +- 0.05 on the near wall, 0.9 +- 0.05 on the far one.
  Pixels ao(kHalf * kHalf * 4, 1.0f);
  Pixels noise = randomPixels(kHalf, kHalf, -0.05f, 0.05f, 11);
  for (int y = 0; y < kHalf; ++y)
    for (int x = 0; x < kHalf; ++x) {
      float v = (x < 16 ? 0.2f : 0.9f) + noise[(y * kHalf + x) * 4];
      for (int c = 0; c < 3; ++c) ao[(y * kHalf + x) * 4 + c] = v;
    }
  Pixels out = smoothed(g, ao);
  struct Probe {
    const char* what;
    int x, y;
    float expected, tolerance;
  } probes[] = {
      {"sky", 10, 28, 1.0f, 0.0f},
      {"sky next to a surface", 20, 24, 1.0f, 0.0f},
      {"inside the near wall", 8, 10, 0.2f, 0.05f},
      {"near wall at the edge", 15, 10, 0.2f, 0.05f},
      {"far wall at the edge", 16, 10, 0.9f, 0.05f},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.what);
    EXPECT_NEAR(at(out, kHalf, p.x, p.y, 0), p.expected, p.tolerance);
    EXPECT_EQ(at(out, kHalf, p.x, p.y, 3), 1.0f);
  }
  // The smoothing reduces the noise within a surface.
  float spread = 0;
  for (int x = 2; x < 12; ++x) spread = std::fmax(spread, std::fabs(at(out, kHalf, x, 10, 0) - 0.2f));
  EXPECT_LT(spread, 0.03f);
}

}  // namespace
