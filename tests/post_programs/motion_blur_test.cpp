// Program motion_blur: a sideways camera step smears a vertical
// line horizontally over 0.9 of half its screen motion, centred on it, and
// the motion is capped at 100 (in the program's length measure), so a cut
// does not smear across the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/post_programs/post_pass.h"
#include "devkit/gl_fixture.h"
#include "shaders/uniform_locations.h"

namespace {

constexpr int kW = 256, kH = 64;
const float kHalfTangent = std::tan(60.0f * 3.14159f / 360.0f);

struct StepCase {
  const char* what;
  float step;            // sideways camera step since the last frame
  float expectedExtent;  // pixels between the first and the last sample
};

class MotionBlurTest : public GlTest {};

TEST_F(MotionBlurTest, SidewaysStepSmearsAlongTheMotionUpToTheCap) {
  GLuint program = postProgram("motion_blur.frag.glsl");
  ASSERT_NE(program, 0u);
  // A wall 5 units ahead with a bright vertical line three pixels wide.
  Pixels frame(kW * kH * 4, 0.0f);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      float ax = ((x + 0.5f) / kW * 2 - 1) * kW / kH * kHalfTangent, ay = ((y + 0.5f) / kH * 2 - 1) * kHalfTangent;
      float* p = &frame[(y * kW + x) * 4];
      p[3] = 5.0f * std::sqrt(ax * ax + ay * ay + 1);
      if (x >= 127 && x <= 129) p[0] = p[1] = p[2] = 1.0f;
    }
  GLuint input = makeTexture(kW, kH, frame);
  // The screen motion of the wall is step / (5 tan 30) in the program's units;
  // half of it, times 0.9, is spread over the picture height in pixels.
  auto extent = [](float step) { return 0.9f * 0.5f * step / (5 * kHalfTangent) * kH; };
  const float cappedExtent = 0.9f * 100.0f / kW * kH;
  const StepCase cases[] = {
      {"a small step", 0.5f, extent(0.5f)},
      {"a large step", 2.0f, extent(2.0f)},
      {"a cut is capped", 10.0f, cappedExtent},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    setUniform(program, 1, 0, 0, 0);
    setUniform(program, 2, 0, 0, -1);
    setUniform(program, 3, 0, 1, 0);
    setUniform(program, 10, 60.0f);
    setUniform(program, 11, -c.step, 0, 0);
    setUniform(program, 12, 0, 0, -1);
    setUniform(program, 13, 0, 1, 0);
    setUniform(program, 20, 1.0f);
    setUniform(program, 991, 0.0f);
    setUniform(program, LOCATION_TEXEL_SIZE, 1.0f / kW, 1.0f / kH);
    PassTarget target(kW, kH);
    drawPass(target, {{0, input}, {1, input}});
    Pixels out = target.read();
    int first = kW, last = -1;
    float energy = 0;
    for (int x = 0; x < kW; ++x) {
      float v = at(out, kW, x, kH / 2, 0);
      energy += v;
      if (v > 0.001f) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
    // The lit span is the sample extent plus the line's own width.
    EXPECT_NEAR(last - first, c.expectedExtent + 2, 2.0f);
    EXPECT_NEAR((first + last) / 2.0f, 128.0f, 1.5f) << "centred on the line";
    EXPECT_NEAR(energy, 3.0f, 0.05f) << "the line's light is spread, not lost";
  }
  deleteTexture(input);
}

}  // namespace
