// Vector operations and scalar functions at their edge values.
#include <gtest/gtest.h>

#include <cmath>

#include "core/scalar_math.h"
#include "core/vec3.h"

namespace {
void expectVec(Vec3 v, float x, float y, float z, float tolerance = 1e-6f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}
}  // namespace

TEST(Vec3Math, NormalizeCrossAndRotations) {
  Vec3 zero{0, 0, 0};
  // A zero vector has no direction; it becomes the x axis instead of NaN from dividing by a zero
  // length.
  expectVec(normalize(zero), 1, 0, 0);
  Vec3 back{0, 0, -5};
  expectVec(normalize(back), 0, 0, -1);
  Vec3 keep{3, 4, 0};
  Vec3 unit = normalized(keep);
  // normalized returns a new vector and must leave its argument as it was.
  expectVec(keep, 3, 4, 0);
  expectVec(unit, 0.6f, 0.8f, 0);
  expectVec(cross(vec3(1, 0, 0), vec3(0, 1, 0)), 0, 0, 1);
  // A positive angle follows the right-hand rule: a quarter turn about +y takes +x to -z.
  expectVec(rotateAroundAxis(vec3(1, 0, 0), vec3(0, 1, 0), 1.5707963f), 0, 0, -1);
  EXPECT_FLOAT_EQ(dot(vec3(1, 2, 3), vec3(4, 5, 6)), 32.0f);
  EXPECT_FLOAT_EQ(length(vec3(2, 3, 6)), 7.0f);
  Vec3 t{1, 1, 1};
  addInPlace(t, vec3(1, 2, 3));
  expectVec(t, 2, 3, 4);
  expectVec(sub(scale(vec3(1, 2, 3), 2), vec3(1, 1, 1)), 1, 3, 5);
}

// For a pair (a, b) the results fit a' = a cos + b sin and b' = b cos - a sin. Starting from y =
// 0, z = -1, passing (y, z) gives y = -sin, while passing (z, y) gives y = +sin, so swapping the
// arguments reverses the turn.
TEST(Vec3Math, RotatePairSense) {
  float angle = 0.3f;
  Vec3 v{0, 0, -1};
  rotatePair(v.y, v.z, angle);
  expectVec(v, 0, -std::sin(angle), -std::cos(angle));
  Vec3 w{0, 0, -1};
  rotatePair(w.z, w.y, angle);
  expectVec(w, 0, std::sin(angle), -std::cos(angle));
}

TEST(ScalarMath, EdgeValues) {
  struct {
    float in, floor;
  } floors[] = {{-2.3f, -3.0f}, {3.0f, 3.0f}, {2.5f, 2.0f}, {-0.0f, 0.0f}};
  // Negative values round down, not toward zero: -2.3 gives -3. The -0.0 case accepts either sign
  // of zero, since they compare equal.
  for (auto f : floors) EXPECT_EQ(floorOf(f.in), f.floor) << f.in;
  EXPECT_EQ(maximum(0.0f, 0.0001f), 0.0001f);
  EXPECT_EQ(maximum(-1.0f, 0.0001f), 0.0001f);
  EXPECT_EQ(maximum(2.0f, 1.0f), 2.0f);
  EXPECT_TRUE(std::isnan(maximum(NAN, 1.0f)));  // a NaN first argument comes back
  EXPECT_NEAR(exponential(1.0f), 2.7182818f, 1e-5f);
  EXPECT_NEAR(logarithm(10.0f), 2.3025851f, 1e-5f);
  EXPECT_NEAR(power(2.0f, 10.0f), 1024.0f, 1e-3f);
  EXPECT_NEAR(power(9.0f, 0.5f), 3.0f, 1e-5f);
  // The second argument is the exponent: 3 * 2^-2 = 0.75.
  EXPECT_NEAR(scaleByPowerOfTwo(3.0f, -2), 0.75f, 1e-6f);
  EXPECT_EQ(absolute(-4.5f), 4.5f);
  EXPECT_NEAR(sine(1.0f), std::sin(1.0f), 1e-7f);
  EXPECT_NEAR(cosine(1.0f), std::cos(1.0f), 1e-7f);
  EXPECT_EQ(squareRoot(16.0f), 4.0f);
}
