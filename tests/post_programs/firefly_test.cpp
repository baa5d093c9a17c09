// Program firefly_suppress: level 1 only ever lowers a pixel, to the
// luminance-weighted mean of its diagonal neighbours; levels 2 and 3 leave
// the brightest one or two neighbours out, so clustered fireflies go too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/post_programs/post_pass.h"
#include "devkit/gl_fixture.h"

namespace {

// Checks the filter in two ways: a noisy picture is compared pixel by pixel with the level 1 mean
// recomputed on the CPU, and small diagonal clusters show which level removes how many
// neighbouring fireflies. Both tests bind the same texture to inputs 0 and 1 and select the level
// through location 10.
constexpr int kSize = 32;
const char* const kFile = "firefly_suppress.frag.glsl";

float weightOf(const float* q) {
  // Bright pixels count for little: grey 0.1 weighs 0.91, grey 1000 only 0.001. The max keeps the
  // divisor at 1 or more for negative luminance.
  return 1.0f / (1.0f + std::max(0.0f, 0.2126f * q[0] + 0.7152f * q[1] + 0.0722f * q[2]));
}

class FireflyTest : public GlTest {};

TEST_F(FireflyTest, LevelOneNeverRaisesAPixel) {
  GLuint program = postProgram(kFile);
  ASSERT_NE(program, 0u);
  // A noisy image with sparse fireflies.
  Pixels in = randomPixels(kSize, kSize, 0.0f, 1.0f, 3);
  // A stride of 37 in rows of 32 shifts the column each time, and no two fireflies end up as
  // diagonal neighbours.
  for (int i = 0; i < kSize * kSize; i += 37)
    for (int c = 0; c < 3; ++c) in[i * 4 + c] *= 400.0f;
  GLuint texture = makeTexture(kSize, kSize, in);
  PassTarget target(kSize, kSize);
  setUniform(program, 10, 1.0f);
  drawPass(target, {{0, texture}, {1, texture}});
  Pixels out = target.read();
  int unchanged = 0, lowered = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float sum[3] = {}, weights = 0;
      for (int k = 0; k < 4; ++k) {
        // k runs through the four diagonals. Clamping repeats edge pixels, so a corner pixel
        // counts itself among its own neighbours.
        int nx = std::clamp(x + (k < 2 ? -1 : 1), 0, kSize - 1);
        int ny = std::clamp(y + (k % 2 == 0 ? -1 : 1), 0, kSize - 1);
        const float* q = &in[(ny * kSize + nx) * 4];
        float w = weightOf(q);
        for (int c = 0; c < 3; ++c) sum[c] += w * q[c];
        weights += w;
      }
      for (int c = 0; c < 3; ++c) {
        float a = at(in, kSize, x, y, c), got = at(out, kSize, x, y, c);
        ASSERT_LE(got, a) << x << "," << y;
        // The min is taken per channel, so one pixel can be lowered in red and unchanged in blue.
        // The counters below therefore count channels, 3072 in all.
        ASSERT_NEAR(got, std::min(a, sum[c] / weights), 1e-5f * (1 + a)) << x << "," << y;
        (got == a ? unchanged : lowered)++;
      }
      ASSERT_EQ(at(out, kSize, x, y, 3), at(in, kSize, x, y, 3)) << "alpha (hit distance) is kept";
    }
  // Both outcomes of the min must occur often enough for the comparison to mean something.
  EXPECT_GT(unchanged, 100);
  EXPECT_GT(lowered, 100);
  deleteTexture(texture);
}

struct ClusterCase {
  const char* what;
  float level;
  int fireflies;     // diagonal neighbours of the centre that are fireflies too
  bool suppressed;   // whether the centre firefly comes down to the background
};

TEST_F(FireflyTest, HigherLevelsIgnoreTheBrightestNeighbours) {
  const ClusterCase cases[] = {
      {"level 0 passes everything", 0.0f, 0, false},
      {"level 1, a lone firefly", 1.0f, 0, true},
      {"level 1, a pair keeps part of its light", 1.0f, 1, false},
      {"level 2, a pair", 2.0f, 1, true},
      {"level 2, three in a row", 2.0f, 2, false},
      {"level 3, three in a row", 3.0f, 2, true},
  };
  GLuint program = postProgram(kFile);
  ASSERT_NE(program, 0u);
  const float background = 0.1f, bright = 1000.0f;
  const int centre = kSize / 2;
  // Holds two offsets, so a case may ask for at most two neighbouring fireflies.
  const int diagonals[2][2] = {{-1, -1}, {1, 1}};
  for (const ClusterCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pixels in(kSize * kSize * 4, background);
    auto light = [&](int x, int y) {
      for (int ch = 0; ch < 3; ++ch) in[(y * kSize + x) * 4 + ch] = bright;
    };
    light(centre, centre);
    for (int k = 0; k < c.fireflies; ++k) light(centre + diagonals[k][0], centre + diagonals[k][1]);
    GLuint texture = makeTexture(kSize, kSize, in);
    PassTarget target(kSize, kSize);
    setUniform(program, 10, c.level);
    drawPass(target, {{0, texture}, {1, texture}});
    float got = at(target.read(), kSize, centre, centre, 0);
    if (c.suppressed) {
      EXPECT_LT(got, 2 * background);
    } else {
      // With one bright neighbour, level 1 averages three weights of 0.91 at 0.1 and one of 0.001
      // at 1000, about 0.47. That is far below 1000 yet clearly above the background, hence the
      // limit of 0.3.
      EXPECT_GT(got, 3 * background);
    }
    deleteTexture(texture);
  }
}

}  // namespace
