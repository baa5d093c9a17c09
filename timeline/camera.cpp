// Camera rig, projection and shake noise.
#include "timeline/camera.h"

#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "core/scalar_math.h"
#include "core/vec3.h"

namespace {
// Derives the camera from the rig's slots, builds the projection and supplies smooth noise for
// camera shake. placeCamera reads the rig slots and overwrites the camera slots of the same array,
// so it must run after the rig values are written and before projectionMatrix reads the field of
// view. The noise functions keep no state: shakeNoise sums calls to valueNoise2, which blends four
// latticeHash values with cosineInterp.
constexpr float kPi = 3.1415927f;
constexpr float kNear = 0.01f;
constexpr float kFar = 10000.0f;

Vec3 slotVec3(const float* values, int32_t slot) { return vec3(values[slot], values[slot + 1], values[slot + 2]); }

void storeVec3(float* values, int32_t slot, Vec3 v) {
  values[slot] = v.x;
  values[slot + 1] = v.y;
  values[slot + 2] = v.z;
}

// Roll, pitch, then yaw: the free view of the rig.
Vec3 turnFree(Vec3 v, float roll, float pitch, float yaw) {
  rotatePair(v.x, v.y, roll);
  rotatePair(v.y, v.z, pitch);
  rotatePair(v.x, v.z, yaw);
  return v;
}
}  // namespace

// Builds two views from one position, a free one turned by angles and one looking at the target,
// then mixes them by the aim weight: 0 gives the free view, 1 the aimed one.
void placeCamera(float* s) {
  // A not-a-number switch counts as off.
  if (!(s[SLOT_RIG_ON] > 0.0f)) return;
  const float elevation = s[SLOT_RIG_ELEVATION], azimuth = s[SLOT_RIG_AZIMUTH], distance = s[SLOT_RIG_DISTANCE];
  const float pitch = s[SLOT_RIG_PITCH], yaw = s[SLOT_RIG_YAW], roll = s[SLOT_RIG_ROLL];
  const float fov = s[SLOT_RIG_FOV], aim = s[SLOT_RIG_AIM];

  Vec3 offset = vec3(0.0f, 0.0f, -1.0f);
  rotatePair(offset.z, offset.y, elevation);
  rotatePair(offset.x, offset.z, azimuth);
  // With both angles 0, origin (10, 20, 30) and distance 5 give (10, 20, 25).
  const Vec3 position = add(slotVec3(s, SLOT_RIG_ORIGIN), scale(offset, distance));

  // Adding the azimuth makes the free view turn with the orbit, so yaw is relative to it.
  const Vec3 freeDirection = turnFree(vec3(0.0f, 0.0f, -1.0f), roll, pitch, azimuth + yaw);
  const Vec3 freeUp = turnFree(vec3(0.0f, 1.0f, 0.0f), roll, pitch, azimuth + yaw);

  Vec3 look = sub(slotVec3(s, SLOT_RIG_TARGET), position);
  normalize(look);
  // A vertical look makes this product zero, so right needs a target off the vertical line through
  // the position.
  Vec3 right = cross(look, vec3(0.0f, 1.0f, 0.0f));
  normalize(right);
  Vec3 lookUp = rotateAroundAxis(cross(right, look), look, roll);

  Vec3 direction = add(scale(freeDirection, 1.0f - aim), scale(look, aim));
  // A mix of two unit vectors is shorter than 1 unless they agree.
  normalize(direction);
  Vec3 up = add(scale(freeUp, 1.0f - aim), scale(lookUp, aim));
  normalize(up);
  Vec3 side = cross(direction, up);
  // The mixed up need not be perpendicular to direction, so it is rebuilt from the unit side
  // vector.
  up = cross(normalize(side), direction);

  storeVec3(s, SLOT_CAMERA_POSITION, position);
  storeVec3(s, SLOT_CAMERA_DIRECTION, direction);
  storeVec3(s, SLOT_CAMERA_UP, up);
  s[SLOT_CAMERA_FOV] = fov;
}

void placeCamera() {
  ParamTable& params = EngineContext::instance().params;
  // Without a loaded project the table has no camera slots to rewrite.
  if (params.values.count <= SLOT_CAMERA_FOV) return;
  placeCamera(params.values.items);
}

void perspectiveMatrix(float fovDegrees, float out[16]) {
  // gluPerspective in double precision, stored as f32 like the GL matrix
  // stack would hand it back.
  const double aspect = static_cast<double>(static_cast<float>(screenWidth) / static_cast<float>(screenHeight));
  const double halfAngle = static_cast<double>(fovDegrees) / 2.0 * 3.14159265358979323846 / 180.0;
  // Cotangent of the half angle, so the angle must lie between 0 and 180: 90 degrees gives 1, and
  // out[0] is 0.5625 at 1280x720.
  const double f = std::cos(halfAngle) / std::sin(halfAngle);
  const double zNear = kNear, zFar = kFar;
  for (int i = 0; i < 16; ++i) out[i] = 0.0f;
  out[0] = static_cast<float>(f / aspect);
  out[5] = static_cast<float>(f);
  out[10] = static_cast<float>((zFar + zNear) / (zNear - zFar));
  out[11] = -1.0f;
  out[14] = static_cast<float>(2.0 * zFar * zNear / (zNear - zFar));
}

void projectionMatrix(float out[16]) {
  perspectiveMatrix(EngineContext::instance().params.values.items[SLOT_CAMERA_FOV], out);
}

float latticeHash(int32_t x, int32_t y) {
  // Unsigned arithmetic wraps for negative or large coordinates, where signed overflow would be
  // undefined.
  uint32_t n = static_cast<uint32_t>(57) * static_cast<uint32_t>(y) + static_cast<uint32_t>(x);
  n ^= n << 13;
  const uint32_t v = (n * (n * n * 60493u + 19990303u) + 1376312589u) & 0x7fffffffu;
  // Maps 0 to 1 and 2^30 to 0.
  return 1.0f - static_cast<float>(v) * (1.0f / 1073741824.0f);
}

float cosineInterp(float a, float b, float t) {
  const float angle = kPi * t;
  // The weight is flat at t = 0 and t = 1, so neighbouring cells join without a kink.
  const float w = (1.0f - cosine(angle)) * 0.5f;
  return (1.0f - w) * a + w * b;
}

float valueNoise2(float x, float y) {
  // Floor, not truncation: -0.25 belongs to cell -1 with fraction 0.75.
  const float cx = floorOf(x), cy = floorOf(y);
  const float fx = x - cx, fy = y - cy;
  const int32_t ix = static_cast<int32_t>(cx), iy = static_cast<int32_t>(cy);
  const float bottom = cosineInterp(latticeHash(ix, iy), latticeHash(ix + 1, iy), fx);
  const float top = cosineInterp(latticeHash(ix, iy + 1), latticeHash(ix + 1, iy + 1), fx);
  return cosineInterp(bottom, top, fy);
}

float shakeNoise(float x) {
  // Whole-number y values make fy 0, so each term follows one lattice row. The sum stays within
  // about 1.76 of zero.
  return 0.51f * valueNoise2(2.07f * x, 0.0f) + valueNoise2(x, 1234.0f) + 0.2503f * valueNoise2(4.09f * x, -123.0f);
}
