// Programs reflection_pyramid (one level) and reflection_resolve: a level
// keeps full weight on a smooth surface and drops taps across a depth edge;
// the resolve picks a coarser level for rougher surfaces and gives no
// confidence to rough surfaces or to hits beyond 0.8 of the far distance.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/post_programs/post_pass.h"
#include "devkit/gl_fixture.h"
#include "shaders/uniform_locations.h"

namespace {

constexpr int kSize = 64;

// A 64 x 64 texture with its full mip chain, level L filled with level(L).
template <typename LevelValue>
GLuint levelTexture(LevelValue levelValue) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  for (int level = 0; (kSize >> level) >= 1; ++level) {
    int size = kSize >> level;
    std::array<float, 4> v = levelValue(level);
    Pixels p(static_cast<size_t>(size) * size * 4);
    for (size_t i = 0; i < p.size(); ++i) p[i] = v[i % 4];
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA32F, size, size, 0, GL_RGBA, GL_FLOAT, p.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

class ReflectionTest : public GlTest {};

TEST_F(ReflectionTest, PyramidLevelWeightsFollowSurfaceAndDepth) {
  GLuint program = postProgram("reflection_pyramid.frag.glsl");
  ASSERT_NE(program, 0u);
  const std::array<float, 4> reflection = {0.3f, 0.6f, 0.9f, 4.0f};
  // Left half 5 units away, right half 50: the edge between columns 31 and 32.
  Pixels distances(kSize * kSize * 4, 0.5f);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) distances[(y * kSize + x) * 4 + 3] = x < 32 ? 5.0f : 50.0f;
  GLuint colour = makeFlatTexture(kSize, kSize, reflection);
  GLuint normals = makeFlatTexture(kSize, kSize, {0, 1, 0, 0.9f});
  GLuint depth = makeTexture(kSize, kSize, distances);
  GLuint roughness = makeFlatTexture(kSize, kSize, {0, 0, 0, 0.05f});
  setUniform(program, 1, 0, 2, 0);
  setUniform(program, 2, 0, -0.6f, -0.8f);
  setUniform(program, 3, 0, 0.8f, -0.6f);
  setUniform(program, 4, 60.0f);
  setUniform(program, 10, 1.0f);
  setUniform(program, LOCATION_PASS_VALUE, 0.0f);
  setUniform(program, LOCATION_TEXEL_SIZE, 1.0f / kSize, 1.0f / kSize);
  PassTarget target(kSize, kSize, 2);
  drawPass(target, {{0, colour}, {1, normals}, {2, depth}, {3, roughness}});
  Pixels c = target.read(0), d = target.read(1);
  struct Probe {
    const char* what;
    int x;
    float weight;  // output 1 alpha: the weight found / 6
  } probes[] = {
      {"inside a smooth surface every tap counts", 10, 1.0f},
      {"at the edge the tap across it counts nothing", 31, 5.0f / 6.0f},
      // Relative to the far centre the bilinear tap half-way (27.5) is only
      // 45 % off, so it keeps 55 % of its weight.
      {"from the far side the half-way tap keeps part", 32, 5.55f / 6.0f},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.what);
    EXPECT_NEAR(at(d, kSize, p.x, 20, 3), p.weight, 2e-3f);
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(at(d, kSize, p.x, 20, ch), ch == 1 ? 1.0f : 0.0f, 1e-5f);
    float w = p.weight * 6;
    for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(at(c, kSize, p.x, 20, ch), reflection[ch] * w / (w + 0.001f), 1e-4f);
  }
  deleteTexture(colour);
  deleteTexture(normals);
  deleteTexture(depth);
  deleteTexture(roughness);
}

// The resolve's level for roughness rho on a hit as far as the surface.
float expectedLevel(float rho, float hitOverDistance) {
  float v = std::fmin(std::fmax(rho * hitOverDistance, 0.0f), rho);
  v = v + (rho - v) * rho;
  return std::pow(std::atan(0.75f * v * v / 0.25f), 0.25f) * 8.0f - 0.5f;
}

struct ResolveCase {
  const char* what;
  float roughness;
  float hitDistance;
  float pyramidWeight;
  float confidence;  // expected output alpha
};

TEST_F(ReflectionTest, ResolveLevelAndConfidence) {
  GLuint program = postProgram("reflection_resolve.frag.glsl");
  ASSERT_NE(program, 0u);
  const float viewDistance = 10.0f, far = 1000.0f;
  const ResolveCase cases[] = {
      {"smooth surface, near hit, full weight", 0.05f, 10.0f, 1.0f, 1.0f},
      {"half the pyramid weight", 0.05f, 10.0f, 0.5f, 0.5f},
      {"rough surface (rho = 1)", 1.0f, 10.0f, 1.0f, 0.0f},
      {"hit beyond 0.8 x far", 0.05f, 850.0f, 1.0f, 0.0f},
  };
  for (const ResolveCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Colour pyramid: level L has colour L and the hit distance in alpha.
    GLuint colours = levelTexture([&](int level) {
      float l = static_cast<float>(level);
      return std::array<float, 4>{l, l, l, c.hitDistance};
    });
    GLuint directions = levelTexture([&](int) { return std::array<float, 4>{0, 1, 0, c.pyramidWeight}; });
    GLuint depth = makeFlatTexture(kSize, kSize, {0.5f, 0.5f, 0.5f, viewDistance});
    GLuint roughness = makeFlatTexture(kSize, kSize, {0, 0, 0, c.roughness});
    setUniform(program, 11, far);
    setUniform(program, LOCATION_TEXEL_SIZE, 1.0f / kSize, 1.0f / kSize);
    PassTarget target(kSize, kSize);
    drawPass(target, {{0, colours}, {1, directions}, {2, depth}, {3, roughness}});
    Pixels out = target.read();
    float level = expectedLevel(c.roughness, c.hitDistance / viewDistance);
    float w = c.pyramidWeight;
    // The centre's colour counts with 6 w^2 against a weight of 6 w; this
    // pyramid ends at level 6 (1 x 1).
    float weightSum = 6 * w + 24 * w;
    float colour = (6 * w * w + 24 * w) * std::fmin(std::fmax(level, 0.0f), 6.0f) / weightSum;
    EXPECT_NEAR(at(out, kSize, 30, 30, 0), colour, 0.02f + 0.01f * colour) << "level " << level;
    EXPECT_NEAR(at(out, kSize, 30, 30, 3), c.confidence, 2e-3f);
    deleteTexture(colours);
    deleteTexture(directions);
    deleteTexture(depth);
    deleteTexture(roughness);
  }
}

}  // namespace
