// The camera rig, the projection and the shake noise, with the figures the
// camera's behaviour is pinned to.
#include <gtest/gtest.h>

#include <cmath>

#include "core/vec3.h"
#include "timeline/camera.h"

namespace {

// Pins the camera rig and the shake noise to known figures. The rig tests fill a 30-float slot
// array, call placeCamera and read slots 20 to 29: position, direction, up and field of view. Slot
// 1 switches the rig on, and RigCase holds its parameters in slot order beside the expected
// vectors. The noise tests call the hash and the interpolation functions directly.
struct RigCase {
  const char* name;
  // Slots 2..15: origin xyz, elevation, azimuth, distance, pitch, yaw, roll,
  // fov, weight, target xyz.
  float rig[14];
  Vec3 position, direction, up;
};

TEST(Camera, TheRigPlacesTheCameraFromItsParameters) {
  const float s5 = std::sin(0.5f), c5 = std::cos(0.5f);
  // In the aimed case the target is (0, 0, 0) and the camera (10, 20, 25), so the direction is
  // (-10, -20, -25) divided by its length, 33.54.
  const RigCase cases[] = {
      {"distance only", {10, 20, 30, 0, 0, 5, 0, 0, 0, 50, 0, 0, 0, 0}, {10, 20, 25}, {0, 0, -1}, {0, 1, 0}},
      {"elevation", {0, 0, 0, 0.5f, 0, 2, 0, 0, 0, 50, 0, 0, 0, 0}, {0, 2 * s5, -2 * c5}, {0, 0, -1}, {0, 1, 0}},
      {"azimuth", {0, 0, 0, 0, 0.5f, 2, 0, 0, 0, 50, 0, 0, 0, 0}, {-2 * s5, 0, -2 * c5}, {-s5, 0, -c5}, {0, 1, 0}},
      {"pitch", {0, 0, 0, 0, 0, 0, 0.5f, 0, 0, 50, 0, 0, 0, 0}, {0, 0, 0}, {0, -s5, -c5}, {0, c5, -s5}},
      {"roll", {0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 50, 0, 0, 0, 0}, {0, 0, 0}, {0, 0, -1}, {s5, c5, 0}},
      {"aimed", {10, 20, 30, 0, 0, 5, 0, 0, 0, 50, 1, 0, 0, 0}, {10, 20, 25}, {-0.2981f, -0.5963f, -0.7454f},
       {-0.2215f, 0.8028f, -0.5536f}},
  };
  for (const RigCase& c : cases) {
    float s[30] = {};
    s[1] = 1;
    // The field of view, rig[9], goes in at slot 11 and is expected back in slot 29.
    for (int i = 0; i < 14; ++i) s[2 + i] = c.rig[i];
    placeCamera(s);
    const float expected[] = {c.position.x,  c.position.y,  c.position.z, c.direction.x, c.direction.y,
                              c.direction.z, c.up.x,        c.up.y,       c.up.z,        50};
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(s[20 + i], expected[i], 2e-4f) << c.name << " slot " << 20 + i;
  }
}

TEST(Camera, HalfWeightAimsBetweenTheFreeAndTheAimedDirection) {
  float s[30] = {};
  s[1] = 1;
  s[4] = 30;   // origin (0, 0, 30), camera there: distance 0
  s[12] = 0.5f;
  s[13] = 10;  // target (10, 0, 30): straight to the right
  s[15] = 30;
  placeCamera(s);
  // The free direction (0, 0, -1) and the aimed (1, 0, 0) average to (0.5, 0, -0.5); scaled to
  // length 1, each part becomes 0.7071.
  const float h = std::sqrt(0.5f);
  EXPECT_NEAR(s[23], h, 1e-5f);
  EXPECT_NEAR(s[25], -h, 1e-5f);
}

TEST(Camera, WithTheRigOffTheKeyedCameraStays) {
  // NaN fails every ordered comparison and must count as off, like zero and negative values.
  for (float rigSwitch : {0.0f, -1.0f, std::nanf("")}) {
    float s[30];
    // Each slot holds its own index, so any write to the output slots shows.
    for (int i = 0; i < 30; ++i) s[i] = static_cast<float>(i);
    s[1] = rigSwitch;
    placeCamera(s);
    for (int i = 20; i < 30; ++i) EXPECT_EQ(s[i], static_cast<float>(i));
  }
}

TEST(Camera, LatticeHashAndNoiseFigures) {
  const struct {
    int32_t x, y;
    float hash;
  } hashes[] = {{0, 0, -0.28179097f}, {1, 0, -0.63644803f}, {0, 1, -0.58438623f}, {-1, 0, 0.27589947f},
                {0, 1234, 0.77080536f}};
  for (const auto& h : hashes) {
    EXPECT_FLOAT_EQ(latticeHash(h.x, h.y), h.hash) << h.x << "," << h.y;
    // On a lattice point the noise is the hash itself.
    EXPECT_FLOAT_EQ(valueNoise2(static_cast<float>(h.x), static_cast<float>(h.y)), h.hash);
  }
  // Halfway between two points it is their mean: (-0.28179097 - 0.63644803) / 2.
  EXPECT_FLOAT_EQ(valueNoise2(0.5f, 0), -0.4591195f);
  EXPECT_FLOAT_EQ(shakeNoise(0), 0.6312756f);
  EXPECT_FLOAT_EQ(cosineInterp(2, 4, 0.5f), 3);
  // Continuous: no jump across lattice lines.
  for (float x = -3; x < 3; x += 0.01f) EXPECT_NEAR(shakeNoise(x), shakeNoise(x + 1e-4f), 2e-3f) << x;
}

}  // namespace
