// Prints one table of engine values that must come out the same, bit for
// bit, from the Linux build and the 32-bit Windows build: the noises the
// camera shake samples, the samples-to-beats conversion, the rig's camera
// vectors and the projection, and tracks of every interpolation kind
// evaluated at fixed times. Each line is a name and its values as the f32
// bit patterns (with the decimal value for reading); the two outputs are
// compared as text (compare_reference_values.cmake).
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/demo_globals.h"
#include "core/param_table.h"
#include "core/scalar_math.h"
#include "timeline/camera.h"
#include "timeline/clip.h"
#include "timeline/track_eval.h"

namespace {

int lines = 0;

void print(const char* name, const float* values, int count) {
  std::printf("%s", name);
  for (int i = 0; i < count; ++i) {
    uint32_t bits = 0;
    std::memcpy(&bits, &values[i], sizeof bits);
    std::printf(" %08x(%.9g)", bits, static_cast<double>(values[i]));
  }
  std::printf("\n");
  ++lines;
}

void noises() {
  char name[64];
  for (int32_t y = -3; y <= 3; ++y) {
    float row[7];
    for (int32_t x = -3; x <= 3; ++x) row[x + 3] = latticeHash(x * 977, y * 131);
    std::snprintf(name, sizeof name, "latticeHash row %d", y);
    print(name, row, 7);
  }
  for (int i = 0; i < 64; ++i) {
    const float x = -20.0f + 0.6173f * static_cast<float>(i), y = 3.0f - 0.2911f * static_cast<float>(i);
    const float v[4] = {valueNoise2(x, y), cosineInterp(x, y, 0.0137f * static_cast<float>(i)), x, y};
    std::snprintf(name, sizeof name, "valueNoise2 cosineInterp %d", i);
    print(name, v, 4);
  }
  // The shake's own sampling: time in beats times a speed, over the show.
  for (int i = 0; i < 400; ++i) {
    const float x = 0.4987f * static_cast<float>(i) * 1.37f + 0.01f;
    const float v[2] = {x, shakeNoise(x)};
    std::snprintf(name, sizeof name, "shakeNoise %d", i);
    print(name, v, 2);
  }
}

// The scalar functions the engine computes with, across their ranges.
void scalars() {
  char name[64];
  for (int i = 0; i < 200; ++i) {
    const float x = -31.4f + 0.3147f * static_cast<float>(i);
    const float p = 0.0173f + 0.0917f * static_cast<float>(i);
    const float v[6] = {sine(x), cosine(x), exponential(x * 0.25f), logarithm(p), power(p, 2.2f), squareRoot(p)};
    std::snprintf(name, sizeof name, "sine cosine exponential logarithm power root %d", i);
    print(name, v, 6);
  }
}

void beats() {
  const uint32_t samples[] = {0u,          1u,          26198u,      26199u,      1000000u,    5187207u,
                              5056218u,    44100u * 60, 0x7fffffffu, 0x80000000u, 0xfffffffeu, 0xffffffffu};
  char name[64];
  for (uint32_t s : samples) {
    const float b = beatsFromSamples(s);
    std::snprintf(name, sizeof name, "beatsFromSamples %u", s);
    print(name, &b, 1);
  }
  for (uint32_t s = 0; s < 5300000u; s += 104729u) {
    const float b = beatsFromSamples(s);
    std::snprintf(name, sizeof name, "beatsFromSamples %u", s);
    print(name, &b, 1);
  }
}

// Slots 2..15: origin xyz, elevation, azimuth, distance, pitch, yaw, roll,
// fov, aim weight, target xyz.
void rig() {
  const float cases[][14] = {
      {10, 20, 30, 0, 0, 5, 0, 0, 0, 50, 0, 0, 0, 0},
      {0, 0, 0, 0.5f, 0.25f, 2, 0, 0, 0, 50, 0, 0, 0, 0},
      {1.5f, -2, 0.3f, 0.31f, 2.7f, 7.5f, 0.11f, -0.4f, 0.05f, 38, 0, 0, 0, 0},
      {10, 20, 30, 0, 0, 5, 0, 0, 0, 50, 1, 0, 0, 0},
      {-3, 1.2f, 4, 0.2f, -1.1f, 6, 0.3f, 0.2f, -0.1f, 70, 0.35f, 0.5f, 0.8f, -1},
      {0, 0.46f, 0, 0.05f, 3.1f, 3.3f, -0.02f, 0.01f, 0.4f, 42, 0.8f, 0, 0.46f, 0},
  };
  char name[64];
  int n = 0;
  for (const auto& c : cases) {
    float s[30] = {};
    s[1] = 1;
    for (int i = 0; i < 14; ++i) s[2 + i] = c[i];
    placeCamera(s);
    std::snprintf(name, sizeof name, "rig %d slots 20..29", n);
    print(name, s + 20, 10);
    screenWidth = 1280;
    screenHeight = 720;
    float m[16];
    perspectiveMatrix(s[29], m);
    std::snprintf(name, sizeof name, "rig %d projection", n++);
    print(name, m, 16);
  }
}

void tracks() {
  ParamTable table;
  const int32_t param = table.addParam(3);
  for (int k = 0; k < 3; ++k) table.descriptor(param).initialValues.push(0.5f * static_cast<float>(k));
  const float keyTimes[] = {0.0f, 0.75f, 2.0f, 2.0f, 3.3f, 5.0f};
  const float keyValues[][3] = {{0, 1, -2}, {4.5f, -1, 0.3f}, {1, 7, 2}, {-3, 2, 2.5f}, {0.1f, 0.2f, 9}, {6, -4, 1}};
  const uint8_t flags[] = {0, KEY_TANGENT_NEXT, KEY_TANGENT_PREVIOUS, KEY_TANGENT_NEXT | KEY_TANGENT_PREVIOUS, 0,
                           KEY_TANGENT_PREVIOUS};
  ParamTrack track;
  track.param = param;
  for (int k = 0; k < 6; ++k) {
    TrackKey key;
    key.time = keyTimes[k];
    key.flags = flags[k];
    for (int c = 0; c < 3; ++c) key.values.push(keyValues[k][c]);
    track.keys.push(key);
  }
  char name[64];
  for (int32_t kind = InterpolationStep; kind <= InterpolationHermite; ++kind) {
    for (int i = 0; i <= 60; ++i) {
      const float t = -0.5f + 0.0977f * static_cast<float>(i);
      float out[3];
      evaluateTrack(table, track, t, kind, out);
      std::snprintf(name, sizeof name, "track kind %d at %d", kind, i);
      print(name, out, 3);
    }
  }
}

}  // namespace

int main() {
  scalars();
  noises();
  beats();
  rig();
  tracks();
  std::fprintf(stderr, "reference_values: %d lines\n", lines);
  return 0;
}
