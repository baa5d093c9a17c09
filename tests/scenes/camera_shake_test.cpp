// turnDegrees and the camera shake on the parameter slots.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scenes/camera_shake.h"
#include "timeline/camera.h"

namespace {

// Checks the vector turn used by the camera shake, then the shake itself on a plain array of
// parameter slots. The turn is compared with fixed results and with the general axis rotation. The
// shake tests fill the camera slots, let the shake rewrite them in place and compare the direction
// and up vectors, with zero amplitude, zero speed and finally both non-zero.
void expectNear(Vec3 a, Vec3 b, float tolerance = 1e-6f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(TurnDegrees, TurnsOppositeToRotateAroundAxis) {
  // A positive angle runs against the right-hand rule: +90 degrees about y takes +x to +z, where a
  // right-handed turn would give -z.
  const struct {
    Vec3 v;
    float angle;
    Vec3 axis;
    Vec3 expected;
  } cases[] = {
      {{1, 0, 0}, 90.0f, {0, 1, 0}, {0, 0, 1}},
      {{1, 0, 0}, -90.0f, {0, 1, 0}, {0, 0, -1}},
      {{0, 0, -1}, 90.0f, {1, 0, 0}, {0, -1, 0}},
      {{0, 1, 0}, 180.0f, {0, 0, 1}, {0, -1, 0}},
      {{0, 1, 0}, 37.0f, {0, 1, 0}, {0, 1, 0}},  // along the axis: unchanged
  };
  for (const auto& c : cases) {
    expectNear(turnDegrees(c.v, c.angle, c.axis), c.expected);
    const float radians = c.angle / 360.0f * 2.0f * 3.1415927f;
    // The negated angle expresses the opposite sense. The tolerance is wider because both sides
    // are computed with rounding.
    expectNear(turnDegrees(c.v, c.angle, c.axis), rotateAroundAxis(c.v, c.axis, -radians), 1e-5f);
  }
}

std::vector<float> cameraSlots(Vec3 direction, Vec3 up, float amplitude, float speed) {
  std::vector<float> values(400, 0.0f);
  values[23] = direction.x, values[24] = direction.y, values[25] = direction.z;
  values[26] = up.x, values[27] = up.y, values[28] = up.z;
  values[334] = amplitude;
  values[335] = speed;
  return values;
}

Vec3 at(const std::vector<float>& values, int slot) { return {values[slot], values[slot + 1], values[slot + 2]}; }

TEST(CameraShake, WithoutAmplitudeOnlyOrthonormalizes) {
  // Neither input is unit length and up leans along the view axis. Removing that part of (0, 3, 1)
  // leaves (0, 3, 0), which normalizes to (0, 1, 0).
  std::vector<float> values = cameraSlots({0, 0, -2}, {0, 3, 1}, 0.0f, 5.0f);
  shakeCameraSlots(values.data(), 17.0f);
  expectNear(at(values, 23), {0, 0, -1});
  expectNear(at(values, 26), {0, 1, 0});
}

TEST(CameraShake, FixedAnglesWithoutSpeed) {
  // Speed 0: the noise is read at 0, 23345 and 2346 on every frame, so the
  // same tilt comes back at any time.
  const float amplitude = 10.0f;
  std::vector<float> early = cameraSlots({0, 0, -1}, {0, 1, 0}, amplitude, 0.0f);
  // Copied before the first shake, since the call overwrites the slots it reads.
  std::vector<float> late = early;
  shakeCameraSlots(early.data(), 3.0f);
  shakeCameraSlots(late.data(), 150.0f);
  expectNear(at(early, 23), at(late, 23), 0.0f);
  expectNear(at(early, 26), at(late, 26), 0.0f);

  Vec3 d = {0, 0, -1}, u = {0, 1, 0};
  // The axis is taken once from the unturned pair, here (-1, 0, 0). Direction and up both turn
  // about it by a1, and then the direction alone turns about the new up by a2 and a3, so the order
  // matters.
  Vec3 k = cross(u, d);
  float a1 = amplitude * shakeNoise(0.0f);
  float a2 = amplitude * shakeNoise(23345.0f);
  float a3 = amplitude * shakeNoise(2346.0f);
  d = turnDegrees(d, a1, k);
  u = turnDegrees(u, a1, k);
  d = turnDegrees(turnDegrees(d, a2, u), a3, u);
  expectNear(at(early, 23), d);
  expectNear(at(early, 26), u);
  // The tilt is a real one: a1 = 10 × 0.631 degrees about the right axis.
  EXPECT_NEAR(std::acos(at(early, 26).y) * 180.0f / 3.1415927f, std::fabs(a1), 1e-3f);
  EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0f, 1e-6f);
}

TEST(CameraShake, MovesWithSpeedAndTime) {
  std::vector<float> a = cameraSlots({0, 0, -1}, {0, 1, 0}, 2.0f, 1.5f);
  std::vector<float> b = a;
  shakeCameraSlots(a.data(), 10.0f);
  shakeCameraSlots(b.data(), 10.5f);
  // Small turns away from -z show up mainly in x and y, so z is left out of the sum.
  EXPECT_GT(std::fabs(a[23] - b[23]) + std::fabs(a[24] - b[24]), 1e-4f);
}

}  // namespace
