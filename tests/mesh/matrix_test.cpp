// The matrix operations against the figures they must reproduce: inverses
// of translations and rotations, the determinant guard, turns, the local
// transform and the order of products.
#include <gtest/gtest.h>

#include "mesh/matrix.h"
#include "tests/mesh/mesh_test_support.h"

namespace {

Mat4 transposed(const Mat4& a) {
  Mat4 t;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) t.m[c * 4 + r] = a.m[r * 4 + c];
  }
  return t;
}

Vec4 apply(const Mat4& a, Vec4 v) {
  const float in[4] = {v.x, v.y, v.z, v.w};
  float out[4] = {};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) out[r] += a.m[c * 4 + r] * in[c];
  }
  return Vec4{out[0], out[1], out[2], out[3]};
}

Mat4 diagonal(float a, float b, float c, float d) { return matrixOf({a, 0, 0, 0, 0, b, 0, 0, 0, 0, c, 0, 0, 0, 0, d}); }

}  // namespace

TEST(MatrixOps, InverseOfTranslationMovesBack) {
  const Mat4 inverse = invertMatrix(translateMatrix(identityMatrix(1.0f), vec3(1, 2, 3)));
  expectMatrixNear(inverse, matrixOf({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1}), 0.0f);
}

TEST(MatrixOps, InverseOfRotationIsItsTranspose) {
  const Mat4 rotation = rotateMatrix(rotateMatrix(identityMatrix(1.0f), 37.0f, vec3(1, 2, 3)), -71.0f, vec3(0, 1, 0));
  expectMatrixNear(invertMatrix(rotation), transposed(rotation), 1e-6f);
}

TEST(MatrixOps, MatrixTimesInverseIsIdentity) {
  struct Case {
    const char* what;
    Mat4 m;
  };
  const Case cases[] = {
      {"rigid with scale", localTransform(vec3(4, -2, 9), vec3(10, 20, 30), vec3(0.5f, 2, 3))},
      {"sheared", matrixOf({1, 0.5f, 0, 0, 0.25f, 1, 0.75f, 0, 0, 0, 2, 0, 3, 2, 1, 1})},
      {"projective row", matrixOf({2, 0, 0, 0.1f, 0, 3, 0, 0.2f, 0, 0, 4, 0.3f, 1, 1, 1, 1})},
      {"determinant at the guard (0.00001)", diagonal(0.1f, 0.1f, 0.1f, 0.01f)},
      {"negative determinant", diagonal(-1, 2, 0.5f, 1)},
  };
  for (const Case& c : cases) {
    const Mat4 product = multiplyMatrices(c.m, invertMatrix(c.m));
    expectMatrixNear(product, identityMatrix(1.0f), 2e-5f, c.what);
  }
}

TEST(MatrixOps, SmallDeterminantReturnsTheAdjugateUnscaled) {
  // Determinant 0.000001, a tenth of the guard, positive and negative: the
  // adjugate of a diagonal matrix holds the products of the other three.
  struct Case {
    float a, b, c, d;
  };
  for (const Case& k : {Case{0.1f, 0.1f, 0.1f, 0.001f}, Case{-0.1f, 0.1f, 0.1f, 0.001f}}) {
    const Mat4 result = invertMatrix(diagonal(k.a, k.b, k.c, k.d));
    expectMatrixNear(result, diagonal(k.b * k.c * k.d, k.a * k.c * k.d, k.a * k.b * k.d, k.a * k.b * k.c), 1e-12f);
  }
  // A negative determinant above the guard in size is divided normally.
  expectMatrixNear(invertMatrix(diagonal(-0.1f, 0.1f, 0.1f, 0.01f)), diagonal(-10, 10, 10, 100), 1e-3f);
}

TEST(MatrixOps, TurnsAboutAnAxis) {
  const Vec4 y = apply(rotateMatrix(identityMatrix(1.0f), 90.0f, vec3(0, 0, 1)), Vec4{1, 0, 0, 0});
  EXPECT_NEAR(y.x, 0.0f, 1e-7f);
  EXPECT_NEAR(y.y, 1.0f, 1e-7f);
  EXPECT_NEAR(y.z, 0.0f, 1e-7f);
  // A zero axis turns about x, bit for bit.
  const Mat4 zeroAxis = rotateMatrix(identityMatrix(1.0f), 33.0f, vec3(0, 0, 0));
  expectMatrixNear(zeroAxis, rotateMatrix(identityMatrix(1.0f), 33.0f, vec3(1, 0, 0)), 0.0f);
  // The turn is applied on the right: M·R rotates first, then M moves.
  const Mat4 moved = rotateMatrix(translateMatrix(identityMatrix(1.0f), vec3(5, 0, 0)), 90.0f, vec3(0, 0, 1));
  const Vec4 p = apply(moved, Vec4{1, 0, 0, 1});
  EXPECT_NEAR(p.x, 5.0f, 1e-6f);
  EXPECT_NEAR(p.y, 1.0f, 1e-6f);
}

TEST(MatrixOps, LocalTransformScalesTurnsThenMoves) {
  expectMatrixNear(localTransform(vec3(1, 2, 3), vec3(0, 0, 0), vec3(2, 2, 2)),
                   matrixOf({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}), 0.0f);
  // x first, then y, then z: (0, 1, 0) turned 90 about x is (0, 0, 1), then 90
  // about y is (1, 0, 0), then 90 about z is (0, 1, 0); scaled by 2 first.
  const Vec4 p = apply(localTransform(vec3(10, 0, 0), vec3(90, 90, 90), vec3(2, 2, 2)), Vec4{0, 1, 0, 1});
  EXPECT_NEAR(p.x, 10.0f, 1e-5f);
  EXPECT_NEAR(p.y, 2.0f, 1e-5f);
  EXPECT_NEAR(p.z, 0.0f, 1e-5f);
}

TEST(MatrixOps, ProductAppliesTheRightFactorFirst) {
  const Mat4 t = translateMatrix(identityMatrix(1.0f), vec3(1, 0, 0));
  const Mat4 s = scaleMatrix(identityMatrix(1.0f), vec3(3, 3, 3));
  const Vec4 p = apply(multiplyMatrices(t, s), Vec4{1, 1, 1, 1});
  EXPECT_FLOAT_EQ(p.x, 4.0f);
  EXPECT_FLOAT_EQ(p.y, 3.0f);
  expectMatrixNear(identityMatrix(2.0f), diagonal(2, 2, 2, 2), 0.0f);
}
