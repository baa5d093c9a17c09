// Camera shake of the geometry scene and the degree-based turn it uses.
#include "scenes/camera_shake.h"

#include "core/scalar_math.h"
#include "timeline/camera.h"
#include "timeline/param_slots.h"

namespace {
constexpr int kShakeAmplitudeSlot = SLOT_SHAKE_AMPLITUDE;
constexpr int kShakeSpeedSlot = SLOT_SHAKE_SPEED;

Vec3 readVec3(const float* values, int slot) { return vec3(values[slot], values[slot + 1], values[slot + 2]); }
void writeVec3(float* values, int slot, Vec3 v) {
  values[slot] = v.x;
  values[slot + 1] = v.y;
  values[slot + 2] = v.z;
}
}  // namespace

Vec3 turnDegrees(Vec3 v, float angle, Vec3 axis) {
  // Radians from the f32 value of pi, in double, then rounded to f32.
  const double pi = static_cast<double>(3.1415927f);
  float radians = static_cast<float>(static_cast<double>(angle) / 360.0 * 2.0 * pi);
  float co = cosine(radians);
  float si = sine(radians);
  Vec3 along = scale(axis, dot(v, axis) * (1.0f - co));
  return add(add(scale(v, co), along), scale(cross(v, axis), si));
}

void shakeCameraSlots(float* values, float time) {
  Vec3 d = normalized(readVec3(values, 23));
  Vec3 u = normalized(readVec3(values, 26));
  Vec3 r = normalized(cross(d, u));
  u = cross(r, d);
  float amplitude = values[kShakeAmplitudeSlot];
  Vec3 k = cross(u, d);  // the right-hand axis, deliberately not renormalized
  float x = values[kShakeSpeedSlot] * time;
  float a1 = amplitude * shakeNoise(x);
  float a2 = amplitude * shakeNoise(x * 0.9f + 23345.0f);
  float a3 = amplitude * shakeNoise(x + 2346.0f);
  d = turnDegrees(d, a1, k);
  u = turnDegrees(u, a1, k);
  // Both sideways turns go about the up vector: the up vector only tilts.
  d = turnDegrees(d, a2, u);
  d = turnDegrees(d, a3, u);
  writeVec3(values, 26, u);
  writeVec3(values, 23, d);
}
