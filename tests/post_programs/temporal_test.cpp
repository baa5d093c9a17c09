// Program temporal_accumulation: the history is reprojected with the
// current and previous cameras (the motion measure in output 1 shows the
// reprojection), a camera cut restarts from the current frame, and a history
// far outside the current neighbourhood is clipped before it is blended.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/post_programs/post_pass.h"
#include "devkit/gl_fixture.h"
#include "shaders/uniform_locations.h"

namespace {

constexpr int kSize = 64;
const float kHalfTangent = std::tan(60.0f * 3.14159265f / 360.0f);

// The current frame: a wall facing the camera 5 units away (camera at the
// origin looking down -z), colour `colour` with per-pixel noise of `noise`,
// and the view distance in alpha as the programs expect it.
Pixels wallFrame(std::array<float, 3> colour, float noise) {
  Pixels p = randomPixels(kSize, kSize, -noise, noise, 5);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float ax = ((x + 0.5f) / kSize * 2 - 1) * kHalfTangent, ay = ((y + 0.5f) / kSize * 2 - 1) * kHalfTangent;
      float* px = &p[(y * kSize + x) * 4];
      for (int c = 0; c < 3; ++c) px[c] += colour[c];
      px[3] = 5.0f * std::sqrt(ax * ax + ay * ay + 1.0f);
    }
  return p;
}

struct TemporalCase {
  const char* what;
  std::array<float, 3> previousPosition;
  std::array<float, 3> previousDirection;
  Pixels history;
  float noise;                   // of the current frame around 0.5
  float expectedMotionMeasure;   // output 1 alpha, every pixel
  float colourBound;             // |output 0 - current| at most this
};

// Every uniform the filter reads, for a camera that has not moved (each test
// runs in its own process, so nothing may be left over from another test).
void setCameraAtRest(GLuint program, int frameIndex) {
  setUniformInt(program, 0, frameIndex);
  for (int location : {1, 11}) setUniform(program, location, 0, 0, 0);
  for (int location : {2, 12}) setUniform(program, location, 0, 0, -1);
  for (int location : {3, 13}) setUniform(program, location, 0, 1, 0);
  setUniform(program, 10, 60.0f);
  setUniform(program, 14, 1.0f);
  setUniform(program, 15, 1.0f);
  setUniform(program, LOCATION_TEXEL_SIZE, 1.0f / kSize, 1.0f / kSize);
}

class TemporalTest : public GlTest {};

TEST_F(TemporalTest, ReprojectionCutAndClip) {
  GLuint program = postProgram("temporal_accumulation.frag.glsl");
  ASSERT_NE(program, 0u);
  const std::array<float, 3> grey = {0.5f, 0.5f, 0.5f};
  Pixels flatHistory(kSize * kSize * 4, 0.5f);
  for (size_t i = 3; i < flatHistory.size(); i += 4) flatHistory[i] = 0.0f;
  Pixels oldMotion = flatHistory;
  for (size_t i = 3; i < oldMotion.size(); i += 4) oldMotion[i] = 1.0f;
  Pixels brightHistory(kSize * kSize * 4, 100.0f);
  for (size_t i = 3; i < brightHistory.size(); i += 4) brightHistory[i] = 0.0f;
  // A sideways step of 0.1 past a wall at depth 5 moves it by 0.1 / (5 tan 30)
  // in screen units; the measure is twice that length.
  const float sideways = 2.0f * 0.1f / (5.0f * kHalfTangent);
  const TemporalCase cases[] = {
      {"a camera at rest: no motion", {0, 0, 0}, {0, 0, -1}, flatHistory, 0.0f, 0.0f, 1e-5f},
      {"at rest the measure decays by half", {0, 0, 0}, {0, 0, -1}, oldMotion, 0.0f, 0.5f, 1e-5f},
      {"a sideways step", {-0.1f, 0, 0}, {0, 0, -1}, flatHistory, 0.0f, sideways, 1e-5f},
      {"a cut (the previous camera looked aside) restarts from the current frame", {0, 0, 0}, {1, 0, 0}, brightHistory, 0.0f, 0.0f, 1e-5f},
      {"a bright history is clipped to the neighbourhood", {0, 0, 0}, {0, 0, -1}, brightHistory, 0.05f, 0.0f, 0.15f},
  };
  for (const TemporalCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pixels current = wallFrame(grey, c.noise);
    GLuint frame = makeTexture(kSize, kSize, current);
    GLuint history = makeTexture(kSize, kSize, c.history);
    setUniformInt(program, 0, 0);
    setUniform(program, 1, 0, 0, 0);
    setUniform(program, 2, 0, 0, -1);
    setUniform(program, 3, 0, 1, 0);
    setUniform(program, 10, 60.0f);
    setUniform(program, 11, c.previousPosition[0], c.previousPosition[1], c.previousPosition[2]);
    setUniform(program, 12, c.previousDirection[0], c.previousDirection[1], c.previousDirection[2]);
    setUniform(program, 13, 0, 1, 0);
    setUniform(program, 14, 1.0f);
    setUniform(program, 15, 1.0f);
    setUniform(program, LOCATION_TEXEL_SIZE, 1.0f / kSize, 1.0f / kSize);
    PassTarget target(kSize, kSize, 2);
    drawPass(target, {{0, frame}, {1, history}});
    Pixels out = target.read(0), next = target.read(1);
    float worst = 0;
    for (int y = 2; y < kSize - 2; ++y)
      for (int x = 2; x < kSize - 2; ++x) {
        ASSERT_NEAR(at(next, kSize, x, y, 3), c.expectedMotionMeasure, 1e-4f) << x << "," << y;
        for (int ch = 0; ch < 3; ++ch) {
          worst = std::fmax(worst, std::fabs(at(out, kSize, x, y, ch) - at(current, kSize, x, y, ch)));
          ASSERT_EQ(at(next, kSize, x, y, ch), at(out, kSize, x, y, ch)) << "the new history is the result";
        }
      }
    EXPECT_LE(worst, c.colourBound);
    deleteTexture(frame);
    deleteTexture(history);
  }
}

TEST_F(TemporalTest, HistoryPullsTowardsLastFrame) {
  // At rest, a history inside the neighbourhood's range is blended in: the
  // result lies between the current pixel and the history, never beyond.
  GLuint program = postProgram("temporal_accumulation.frag.glsl");
  ASSERT_NE(program, 0u);
  Pixels current = wallFrame({0.5f, 0.5f, 0.5f}, 0.1f);
  Pixels past = wallFrame({0.5f, 0.5f, 0.5f}, 0.0f);
  for (size_t i = 3; i < past.size(); i += 4) past[i] = 0.0f;
  GLuint frame = makeTexture(kSize, kSize, current);
  GLuint history = makeTexture(kSize, kSize, past);
  setCameraAtRest(program, 5);
  PassTarget target(kSize, kSize, 2);
  drawPass(target, {{0, frame}, {1, history}});
  Pixels out = target.read(0);
  double before = 0, after = 0;
  for (int y = 2; y < kSize - 2; ++y)
    for (int x = 2; x < kSize - 2; ++x) {
      float c = at(current, kSize, x, y, 1), o = at(out, kSize, x, y, 1);
      before += std::fabs(c - 0.5f);
      after += std::fabs(o - 0.5f);
    }
  EXPECT_LT(after, 0.8 * before) << "accumulation reduces the noise";
  deleteTexture(frame);
  deleteTexture(history);
}

}  // namespace
