// Program feedback_glow: the state adapts towards the light of the frame
// by a time step that never drops below one 60 Hz frame, and a non-finite
// result resets the pixel instead of poisoning the state.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/post_programs/post_pass.h"
#include "devkit/gl_fixture.h"
#include "shaders/uniform_locations.h"

namespace {

// Draws the program into a 32 x 32 target and checks single pixels of the result. Two tests
// compare them with adapted(), which computes the same adaptation on the CPU; the third plants NaN
// and infinity in the previous state. The frame goes to input 0, the pyramid to input 1 and the
// previous state to input 31. The output is never fed back, so every draw starts from the state
// its test supplies.
constexpr int kSize = 32;
const char* const kFile = "feedback_glow.frag.glsl";

// The adaptation of one pixel: light of the frame (input 0 only), previous
// state, time step in beats.
std::array<float, 3> adapted(std::array<float, 3> light, float gain, float state, float step) {
  const float k[3] = {0.0012f, 0.00014f, 0.00000055f};
  const float eta[3] = {0.69f, 1.4f, 5.5f};
  float i[3] = {4 * light[0] * gain, 4 * light[1] * gain, 4 * light[2] * gain};
  // Each z mixes all three light channels, so a wrong input channel shows up in more than one
  // output channel.
  float z[3] = {17.88f * i[0] + 3.456f * i[1] + 0.02996f * i[2], 43.51f * i[0] + 27.15f * i[1] + 0.1843f * i[2],
                4.119f * i[0] + 3.867f * i[1] + 1.467f * i[2]};
  std::array<float, 3> out{};
  // Each channel decays exponentially towards drive / (drive + eta), and brighter light both
  // raises that level and speeds up the approach. With light 30, 20, 400 and gain 0.1, red has z =
  // 247, drive = 0.296 and equilibrium = 0.30; a step of 0.5 keeps 61 % of a state of 0.2 and
  // gives about 0.239.
  for (int c = 0; c < 3; ++c) {
    float drive = k[c] * z[c];
    float equilibrium = drive / (drive + eta[c]);
    float retention = std::exp(-(drive + eta[c]) * step);
    out[c] = state * retention + (1 - retention) * equilibrium;
  }
  return out;
}

class FeedbackGlowTest : public GlTest {};

struct StepCase {
  const char* what;
  float beatsSinceLastFrame;  // location 800
  float rate;                 // location 201
  // Equals rate * max(beatsSinceLastFrame, 1/60). The minimum applies before the rate: 0.001 at
  // rate 2 gives 2/60, whereas scaling first would give only 1/60.
  float expectedStep;
};

TEST_F(FeedbackGlowTest, StateAdvancesByRateTimesStepOfAtLeastOneFrame) {
  const StepCase cases[] = {
      {"800 at 0 still advances by 1/60", 0.0f, 1.0f, 1.0f / 60.0f},
      {"a step below 1/60 is raised to it", 0.001f, 2.0f, 2.0f / 60.0f},
      {"a long step is used as it is", 0.5f, 1.0f, 0.5f},
      {"the rate scales the step", 0.25f, 3.0f, 0.75f},
  };
  GLuint program = postProgram(kFile);
  ASSERT_NE(program, 0u);
  const std::array<float, 3> light = {30.0f, 20.0f, 400.0f};
  const float state = 0.2f;
  GLuint frame = makeFlatTexture(kSize, kSize, {light[0], light[1], light[2], 1.0f});
  // A black pyramid leaves input 0 as the only light, which is what adapted() models.
  GLuint pyramid = makeFlatTexture(kSize, kSize, {0, 0, 0, 0}, true);
  GLuint previous = makeFlatTexture(kSize, kSize, {state, state, state, 0.0f});
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    PassTarget target(kSize, kSize);
    setUniform(program, 800, c.beatsSinceLastFrame);
    setUniform(program, 201, c.rate);
    setUniform(program, 200, 0.1f);
    setUniform(program, LOCATION_TEXEL_SIZE, 1.0f / kSize, 1.0f / kSize);
    drawPass(target, {{0, frame}, {1, pyramid}, {31, previous}});
    Pixels out = target.read();
    std::array<float, 3> expected = adapted(light, 0.1f, state, c.expectedStep);
    for (int ch = 0; ch < 3; ++ch) {
      EXPECT_NEAR(at(out, kSize, 5, 7, ch), expected[ch], 2e-6f + 1e-4f * expected[ch]) << "channel " << ch;
      // Rules out a program that merely copies the previous state, whatever the tolerance above
      // allows.
      EXPECT_NE(at(out, kSize, 5, 7, ch), state) << "the state must move, channel " << ch;
    }
    EXPECT_EQ(at(out, kSize, 5, 7, 3), 0.0f);
  }
  deleteTexture(frame);
  deleteTexture(pyramid);
  deleteTexture(previous);
}

TEST_F(FeedbackGlowTest, PyramidLevelsAddToTheLight) {
  // Input 1 is read at two level-of-detail biases, each weighted 1.5: a flat
  // pyramid of value v counts as 3 v of input 0.
  GLuint program = postProgram(kFile);
  ASSERT_NE(program, 0u);
  GLuint frame = makeFlatTexture(kSize, kSize, {0, 0, 0, 0});
  GLuint pyramid = makeFlatTexture(kSize, kSize, {10.0f, 5.0f, 100.0f, 0.0f}, true);
  GLuint previous = makeFlatTexture(kSize, kSize, {0, 0, 0, 0});
  PassTarget target(kSize, kSize);
  setUniform(program, 800, 0.1f);
  setUniform(program, 201, 1.0f);
  setUniform(program, 200, 0.1f);
  setUniform(program, LOCATION_TEXEL_SIZE, 1.0f / kSize, 1.0f / kSize);
  drawPass(target, {{0, frame}, {1, pyramid}, {31, previous}});
  Pixels out = target.read();
  // Three times the pyramid's 10, 5, 100. The state starts at 0, so the result is purely the
  // light's contribution.
  std::array<float, 3> expected = adapted({30.0f, 15.0f, 300.0f}, 0.1f, 0.0f, 0.1f);
  // The absolute part matters for blue, whose expected value is only about 1e-5; there 1e-7 still
  // means roughly 1 %.
  for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(at(out, kSize, 9, 3, ch), expected[ch], 1e-4f * expected[ch] + 1e-7f);
  deleteTexture(frame);
  deleteTexture(pyramid);
  deleteTexture(previous);
}

TEST_F(FeedbackGlowTest, NonFiniteStateBecomesZero) {
  GLuint program = postProgram(kFile);
  ASSERT_NE(program, 0u);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Pixels previousPixels(kSize * kSize * 4, 0.3f);
  // Pixel (4, 3) gets one bad green value and pixel (6, 3) one bad blue value; their other
  // channels stay at 0.3.
  previousPixels[(3 * kSize + 4) * 4 + 1] = nan;
  previousPixels[(3 * kSize + 6) * 4 + 2] = inf;
  GLuint frame = makeFlatTexture(kSize, kSize, {1, 1, 1, 1});
  GLuint pyramid = makeFlatTexture(kSize, kSize, {0, 0, 0, 0}, true);
  GLuint previous = makeTexture(kSize, kSize, previousPixels);
  PassTarget target(kSize, kSize);
  setUniform(program, 800, 0.05f);
  setUniform(program, 201, 1.0f);
  setUniform(program, 200, 0.1f);
  setUniform(program, LOCATION_TEXEL_SIZE, 1.0f / kSize, 1.0f / kSize);
  drawPass(target, {{0, frame}, {1, pyramid}, {31, previous}});
  Pixels out = target.read();
  // One bad channel must clear the whole pixel, alpha included.
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_EQ(at(out, kSize, 4, 3, ch), 0.0f);
    EXPECT_EQ(at(out, kSize, 6, 3, ch), 0.0f);
  }
  // Pixel (5, 3) lies between the two bad ones and must keep a positive state, so the reset may
  // not spread to neighbours.
  EXPECT_GT(at(out, kSize, 5, 3, 0), 0.0f);
  deleteTexture(frame);
  deleteTexture(pyramid);
  deleteTexture(previous);
}

}  // namespace
