// Programs chromatic_aberration and radial_blur with their effect
// on: both act along the radius from the screen centre. The aberration pulls
// the long wavelengths inwards most (a red rim beyond a bright block's far
// edge) and keeps the alpha; the radial blur smears a line across the radius
// and leaves a line along it sharp, writing alpha 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/post_programs/post_pass.h"
#include "devkit/gl_fixture.h"
#include "shaders/uniform_locations.h"

namespace {

constexpr int kW = 640, kH = 360;

template <typename Lit>
Pixels pattern(Lit lit) {
  Pixels p(kW * kH * 4, 0.0f);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      float* px = &p[(y * kW + x) * 4];
      if (lit(x, y)) px[0] = px[1] = px[2] = 1.0f;
      px[3] = 3.0f + 0.01f * x;
    }
  return p;
}

class LensEffectsTest : public GlTest {};

TEST_F(LensEffectsTest, AberrationGivesARedRimAwayFromTheCentre) {
  GLuint program = postProgram("chromatic_aberration.frag.glsl");
  ASSERT_NE(program, 0u);
  Pixels in = pattern([](int x, int y) { return x >= 400 && x < 560 && y >= 100 && y < 260; });
  GLuint texture = makeTexture(kW, kH, in);
  setUniform(program, 1, 10.0f);
  setUniform(program, LOCATION_TEXEL_SIZE, 1.0f / kW, 1.0f / kH);
  PassTarget target(kW, kH);
  drawPass(target, {{0, texture}, {1, texture}});
  Pixels out = target.read();
  // Five pixels beyond the far edge: the red samples reach back into the
  // block, the blue ones mostly do not.
  float red = at(out, kW, 565, 180, 0), blue = at(out, kW, 565, 180, 2);
  EXPECT_GT(red, 0.5f) << "the red rim beyond the far edge";
  EXPECT_LT(blue, 0.3f * red);
  // Before the near edge, close to the centre, hardly anything moves.
  EXPECT_LT(at(out, kW, 396, 180, 0), 0.02f);
  for (int x : {10, 396, 565}) EXPECT_EQ(at(out, kW, x, 180, 3), at(in, kW, x, 180, 3)) << "alpha at " << x;
  deleteTexture(texture);
}

struct LineCase {
  const char* what;
  bool vertical;     // a vertical line lies across the radius at (600, 180)
  int minimumSpan;   // lit pixels across the line, at least
  int maximumSpan;   // and at most
};

TEST_F(LensEffectsTest, RadialBlurSmearsAcrossTheRadiusOnly) {
  GLuint program = postProgram("radial_blur.frag.glsl");
  ASSERT_NE(program, 0u);
  const LineCase cases[] = {
      {"a line across the radius is smeared", true, 15, 45},
      {"a line along the radius stays sharp", false, 2, 5},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pixels in = pattern([&](int x, int y) {
      return c.vertical ? (x == 600 || x == 601) : (y == 179 || y == 180) && x >= 540 && x < 640;
    });
    GLuint texture = makeTexture(kW, kH, in, true);
    setUniform(program, 3, 20.0f);
    setUniform(program, LOCATION_TEXEL_SIZE, 1.0f / kW, 1.0f / kH);
    PassTarget target(kW, kH);
    drawPass(target, {{0, texture}});
    Pixels out = target.read();
    // The profile across the line through (600, 180).
    int first = 100000, last = -1;
    float energy = 0;
    for (int k = -60; k <= 39; ++k) {
      int x = c.vertical ? 600 + k : 600, y = c.vertical ? 180 : std::clamp(180 + k, 0, kH - 1);
      float v = at(out, kW, x, y, 1);
      energy += v;
      if (v > 0.005f) first = std::min(first, k), last = std::max(last, k);
    }
    EXPECT_GE(last - first + 1, c.minimumSpan);
    EXPECT_LE(last - first + 1, c.maximumSpan);
    EXPECT_NEAR(energy, 2.0f, 0.2f) << "the line's light is spread, not lost";
    EXPECT_EQ(at(out, kW, 600, 180, 3), 0.0f);
    deleteTexture(texture);
  }
}

}  // namespace
