// The matrix operations. Column k of a Mat4 is m[4k .. 4k + 3].
#include "mesh/matrix.h"

#include "core/scalar_math.h"

namespace {

// Builds and combines column-major transforms without any shared state: each operation takes its
// matrix by value and returns a new one. The translate, rotate and scale steps multiply onto the
// right of their input and recompute only the columns they change. localTransform chains them into
// one node or joint transform, multiplyMatrices joins a parent to a child, and invertMatrix undoes
// a rest pose.
inline float at(const Mat4& a, int row, int column) { return a.m[column * 4 + row]; }

// Column `c` of the result of (M0·x + M1·y) + M2·z (+ M3·w), left to right.
void combineColumns(const Mat4& m, float x, float y, float z, float* out) {
  // Column 3 is left out: a rotated axis has w = 0, and translateMatrix adds the column itself.
  for (int r = 0; r < 4; ++r) out[r] = (m.m[r] * x + m.m[4 + r] * y) + m.m[8 + r] * z;
}

}  // namespace

Mat4 identityMatrix(float d) {
  Mat4 result{};
  for (int i = 0; i < 4; ++i) result.m[i * 5] = d;
  return result;
}

Mat4 multiplyMatrices(Mat4 a, Mat4 b) {
  Mat4 result;
  for (int c = 0; c < 4; ++c) {
    const float* bc = b.m + c * 4;
    for (int r = 0; r < 4; ++r) {
      // Column c of the product is `a` applied to column c of `b`.
      result.m[c * 4 + r] = ((a.m[r] * bc[0] + a.m[4 + r] * bc[1]) + a.m[8 + r] * bc[2]) + a.m[12 + r] * bc[3];
    }
  }
  return result;
}

Mat4 translateMatrix(Mat4 m, Vec3 v) {
  Mat4 result = m;
  combineColumns(m, v.x, v.y, v.z, result.m + 12);
  // The moved origin has w = 1, so the old column 3 is added once. With the identity and v = (1,
  // 2, 3), column 3 becomes (1, 2, 3, 0) + (0, 0, 0, 1) = (1, 2, 3, 1).
  for (int r = 0; r < 4; ++r) result.m[12 + r] += m.m[12 + r];
  return result;
}

Mat4 scaleMatrix(Mat4 m, Vec3 v) {
  Mat4 result = m;
  const float s[3] = {v.x, v.y, v.z};
  // Column 3 stays as copied, so scaling leaves the translation already in `m` alone.
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 4; ++r) result.m[c * 4 + r] = m.m[c * 4 + r] * s[c];
  }
  return result;
}

Mat4 rotateMatrix(Mat4 m, float degrees, Vec3 axis) {
  // The angle is converted in double from the single-precision pi.
  const double pi = 3.1415927410125732;
  // Doubling and dividing by 360 equals degrees · pi / 180: 90 gives 180 · pi / 360, about 1.5708.
  const float radians = static_cast<float>((static_cast<double>(degrees) + degrees) * pi / 360.0);
  const float co = cosine(radians), si = sine(radians);
  const Vec3 u = normalized(axis);
  const Vec3 t = scale(u, 1.0f - co);
  // Each inner array is a column, not a row. For 90 degrees about z, rotation[0] is about (0, 1,
  // 0): x turns into y.
  const float rotation[3][3] = {
      {co + t.x * u.x, t.x * u.y + si * u.z, t.x * u.z - si * u.y},
      {t.y * u.x - si * u.z, co + t.y * u.y, t.y * u.z + si * u.x},
      {t.z * u.x + si * u.y, t.z * u.y - si * u.x, co + t.z * u.z},
  };
  Mat4 result = m;
  // Reads from `m`, not `result`, because every new column mixes all three old ones.
  for (int c = 0; c < 3; ++c) combineColumns(m, rotation[c][0], rotation[c][1], rotation[c][2], result.m + c * 4);
  return result;
}

Mat4 invertMatrix(Mat4 m) {
  // Laplace expansion by complementary 2x2 minors of the top and bottom
  // row pairs; b[r][c] is the adjugate at row r, column c.
  const float s0 = at(m, 0, 0) * at(m, 1, 1) - at(m, 1, 0) * at(m, 0, 1);
  const float s1 = at(m, 0, 0) * at(m, 1, 2) - at(m, 1, 0) * at(m, 0, 2);
  const float s2 = at(m, 0, 0) * at(m, 1, 3) - at(m, 1, 0) * at(m, 0, 3);
  const float s3 = at(m, 0, 1) * at(m, 1, 2) - at(m, 1, 1) * at(m, 0, 2);
  const float s4 = at(m, 0, 1) * at(m, 1, 3) - at(m, 1, 1) * at(m, 0, 3);
  const float s5 = at(m, 0, 2) * at(m, 1, 3) - at(m, 1, 2) * at(m, 0, 3);
  // s0 to s5 come from rows 0 and 1, c0 to c5 from rows 2 and 3. The number names the column pair:
  // 0 is (0,1), 1 is (0,2), 2 is (0,3), 3 is (1,2), 4 is (1,3), 5 is (2,3).
  const float c5 = at(m, 2, 2) * at(m, 3, 3) - at(m, 3, 2) * at(m, 2, 3);
  const float c4 = at(m, 2, 1) * at(m, 3, 3) - at(m, 3, 1) * at(m, 2, 3);
  const float c3 = at(m, 2, 1) * at(m, 3, 2) - at(m, 3, 1) * at(m, 2, 2);
  const float c2 = at(m, 2, 0) * at(m, 3, 3) - at(m, 3, 0) * at(m, 2, 3);
  const float c1 = at(m, 2, 0) * at(m, 3, 2) - at(m, 3, 0) * at(m, 2, 2);
  const float c0 = at(m, 2, 0) * at(m, 3, 1) - at(m, 3, 0) * at(m, 2, 1);

  float b[4][4];
  b[0][0] = at(m, 1, 1) * c5 - at(m, 1, 2) * c4 + at(m, 1, 3) * c3;
  b[0][1] = -at(m, 0, 1) * c5 + at(m, 0, 2) * c4 - at(m, 0, 3) * c3;
  b[0][2] = at(m, 3, 1) * s5 - at(m, 3, 2) * s4 + at(m, 3, 3) * s3;
  b[0][3] = -at(m, 2, 1) * s5 + at(m, 2, 2) * s4 - at(m, 2, 3) * s3;
  b[1][0] = -at(m, 1, 0) * c5 + at(m, 1, 2) * c2 - at(m, 1, 3) * c1;
  b[1][1] = at(m, 0, 0) * c5 - at(m, 0, 2) * c2 + at(m, 0, 3) * c1;
  b[1][2] = -at(m, 3, 0) * s5 + at(m, 3, 2) * s2 - at(m, 3, 3) * s1;
  b[1][3] = at(m, 2, 0) * s5 - at(m, 2, 2) * s2 + at(m, 2, 3) * s1;
  b[2][0] = at(m, 1, 0) * c4 - at(m, 1, 1) * c2 + at(m, 1, 3) * c0;
  b[2][1] = -at(m, 0, 0) * c4 + at(m, 0, 1) * c2 - at(m, 0, 3) * c0;
  b[2][2] = at(m, 3, 0) * s4 - at(m, 3, 1) * s2 + at(m, 3, 3) * s0;
  b[2][3] = -at(m, 2, 0) * s4 + at(m, 2, 1) * s2 - at(m, 2, 3) * s0;
  b[3][0] = -at(m, 1, 0) * c3 + at(m, 1, 1) * c1 - at(m, 1, 2) * c0;
  b[3][1] = at(m, 0, 0) * c3 - at(m, 0, 1) * c1 + at(m, 0, 2) * c0;
  b[3][2] = -at(m, 3, 0) * s3 + at(m, 3, 1) * s1 - at(m, 3, 2) * s0;
  b[3][3] = at(m, 2, 0) * s3 - at(m, 2, 1) * s1 + at(m, 2, 2) * s0;

  // Column 0 of M against row 0 of the adjugate, in double, k = 1, 0, 2, 3.
  double sum = 0.0;
  const int order[4] = {1, 0, 2, 3};
  // The order of the terms can change the rounding of the sum, so it is part of the reproducible
  // result.
  for (int k : order) sum += static_cast<double>(at(m, k, 0)) * static_cast<double>(b[0][k]);
  const float determinant = static_cast<float>(sum);
  // A uniform scale of 0.01 has determinant 0.000001 and divides by 1; a scale of 0.1 has 0.001
  // and divides normally.
  const float divisor = absolute(determinant) < 0.00001f ? 1.0f : determinant;

  Mat4 result;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) result.m[c * 4 + r] = b[r][c] / divisor;
  }
  return result;
}

// Each step multiplies on the right, so the last one written acts on a point first. Scale 2 and
// translation (1, 0, 0) without rotation take (1, 0, 0) to (2, 0, 0), then (3, 0, 0).
Mat4 localTransform(Vec3 translation, Vec3 angles, Vec3 scaleBy) {
  Mat4 m = translateMatrix(identityMatrix(1.0f), translation);
  m = rotateMatrix(m, angles.z, vec3(0.0f, 0.0f, 1.0f));
  m = rotateMatrix(m, angles.y, vec3(0.0f, 1.0f, 0.0f));
  m = rotateMatrix(m, angles.x, vec3(1.0f, 0.0f, 0.0f));
  return scaleMatrix(m, scaleBy);
}
