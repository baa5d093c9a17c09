// Programs copy, text_resample, gaussian_blur (Gaussian blur), line_blur
// and 2 (lens ghosts) on small float targets: NaN shows yellow in the copy
// types and becomes 0 in the filters; the B-spline resample matches the
// cubic B-spline of the 1024 grid; the blurs spread a point along their
// direction only, with their weights, and keep constant input constant.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "shaders/program_ids.h"
#include "shaders/uniform_locations.h"
#include "tests/shaders/pass_harness.h"
#include "devkit/gl_fixture.h"

namespace {

// Runs single shader programs on small float targets and compares the texels with values worked
// out on the CPU. A test fills an image in memory, uploads it as a texture and hands it to
// runPass, which builds the program, sets its uniforms, draws and reads the result back. Inputs
// are mostly a lone bright point, a constant or a lone NaN, so that each texel's expected value
// can be computed by hand.
const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

std::vector<float> solid(int w, int h, float r, float g, float b, float a) {
  std::vector<float> image(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < image.size(); i += 4) image[i] = r, image[i + 1] = g, image[i + 2] = b, image[i + 3] = a;
  return image;
}

// Texels lie row by row with four floats each: in an image 4 wide, texel (2, 0) starts at float 8.
// Coordinates are not checked, so they must lie inside the image.
void setTexel(std::vector<float>& image, int w, int x, int y, float r, float g, float b, float a) {
  float* p = image.data() + (static_cast<size_t>(y) * w + x) * 4;
  p[0] = r, p[1] = g, p[2] = b, p[3] = a;
}

// Draws program `index` over a w x h target with `inputs` bound on their
// units, after `setUniforms` ran on the current program.
template <typename F>
std::vector<float> runPass(int index, int w, int h, std::vector<std::pair<int, GLuint>> inputs, F setUniforms) {
  FloatTarget target = makeTarget(w, h);
  buildTableProgram(index);
  // Runs after the program is built because glUniform calls act on the program in use. A test sets
  // only the uniforms it needs and leaves the others at the program's own values.
  setUniforms();
  for (auto& in : inputs) {
    glActiveTexture(GL_TEXTURE0 + in.first);
    glBindTexture(GL_TEXTURE_2D, in.second);
  }
  // Leaves unit 0 active, so that later texture calls which choose no unit do not land on the last
  // input's unit.
  glActiveTexture(GL_TEXTURE0);
  drawFullScreenTriangle();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return readTarget(target);
}

// Weight of a texel at distance `t`, the same on both sides. At a texel's own position the weights
// are 4/6 for it and 1/6 for each neighbour, which add up to 1; from distance 2 on the weight is
// 0.
float cubicBSpline(float t) {
  t = std::fabs(t);
  if (t < 1.0f) return (4.0f - 6.0f * t * t + 3.0f * t * t * t) / 6.0f;
  if (t < 2.0f) return (2.0f - t) * (2.0f - t) * (2.0f - t) / 6.0f;
  return 0.0f;
}

}  // namespace

using UtilityPrograms = GlTest;

TEST_F(UtilityPrograms, CopyPassesValuesAndShowsNanAsYellow) {
  std::vector<float> source = solid(4, 1, 0.25f, 0.5f, 0.75f, 1.0f);
  // A negative and a very large value show that the copy does not clamp. The next two texels carry
  // their NaN in green and in alpha, and either one must turn the whole pixel yellow.
  setTexel(source, 4, 1, 0, -3.0f, 1e6f, 0.0f, 0.125f);
  setTexel(source, 4, 2, 0, 0.5f, kNan, 0.5f, 0.5f);
  setTexel(source, 4, 3, 0, kInf, 0.0f, 0.0f, kNan);
  // Nearest filtering: a linear fetch at a texel centre still multiplies
  // the neighbour by a zero weight, and 0 x NaN spreads the NaN.
  const GLuint texture = makeTexture(4, 1, source.data());
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  const std::vector<float> out = runPass(PROGRAM_COPY, 4, 1, {{0, texture}}, [] {});
  const float expected[4][4] = {{0.25f, 0.5f, 0.75f, 1.0f}, {-3.0f, 1e6f, 0.0f, 0.125f}, {1, 1, 0, 1}, {1, 1, 0, 1}};
  for (int x = 0; x < 4; ++x)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(pixelAt(out, 4, x, 0)[c], expected[x][c]) << "pixel " << x << " channel " << c;
}

TEST_F(UtilityPrograms, ResampleIsTheCubicBSplineOfThe1024Grid) {
  // A 1024 x 1024 layer of scattered values, read at 100 x 100 points that
  // fall at every fraction of the grid: texel k sits at grid position k.
  const int n = 1024;
  std::vector<float> layer(static_cast<size_t>(n) * n * 4);
  uint32_t seed = 12345;
  for (size_t i = 0; i < layer.size(); i += 4) {
    // The unsigned product wraps around by definition, so the sequence is the same on every run.
    // Dropping 8 bits leaves 24, which a float holds exactly, and dividing by 2^24 gives values
    // from 0 up to but not including 1.
    seed = seed * 1664525u + 1013904223u;
    layer[i] = static_cast<float>(seed >> 8) / 16777216.0f;
    // Green is half of red, so the check on the output shows that both channels get the same
    // weights.
    layer[i + 1] = 0.5f * layer[i];
    layer[i + 2] = 0.0f;
    layer[i + 3] = 1.0f;
  }
  const GLuint texture = makeTexture(n, n, layer.data());
  const int w = 100, h = 100;
  const std::vector<float> out = runPass(PROGRAM_TEXT_RESAMPLE, w, h, {{0, texture}}, [] {});
  double worst = 0.0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float gx = (x + 0.5f) / w * n, gy = (y + 0.5f) / h * n;
      const int ix = static_cast<int>(gx), iy = static_cast<int>(gy);
      double expected = 0.0;
      // Six texels each way are more than the spline reaches. For x = 0, gx is 5.12 and the loop
      // visits 3 to 8, but only 4 to 7 lie within distance 2; the others add 0.
      for (int ky = iy - 2; ky <= iy + 3; ++ky)
        for (int kx = ix - 2; kx <= ix + 3; ++kx) {
          const int cx = std::min(std::max(kx, 0), n - 1), cy = std::min(std::max(ky, 0), n - 1);
          expected += cubicBSpline(gx - kx) * cubicBSpline(gy - ky) * layer[(static_cast<size_t>(cy) * n + cx) * 4];
        }
      const float got = pixelAt(out, w, x, y)[0];
      worst = std::max(worst, std::fabs(got - expected));
      EXPECT_NEAR(pixelAt(out, w, x, y)[1], 0.5f * got, 1e-5f);
      EXPECT_NEAR(pixelAt(out, w, x, y)[3], 1.0f, 1e-5f);
    }
  }
  EXPECT_LT(worst, 2e-3);

  // Constant stays constant; a NaN shows yellow where the spline reaches it.
  std::vector<float> flat = solid(n, n, 0.3f, 0.3f, 0.3f, 1.0f);
  setTexel(flat, n, 520, 520, kNan, 0.0f, 0.0f, 1.0f);
  const GLuint flatTexture = makeTexture(n, n, flat.data());
  const std::vector<float> flatOut = runPass(PROGRAM_TEXT_RESAMPLE, 64, 64, {{0, flatTexture}}, [] {});
  // Pixel 5 reads grid position 5.5 x 16 = 88, far out of the spline's reach of the NaN at 520.
  EXPECT_NEAR(pixelAt(flatOut, 64, 5, 5)[0], 0.3f, 1e-5f);
  const float* nanPixel = pixelAt(flatOut, 64, 32, 32);  // grid 520: weight 4/6 on texel 520
  EXPECT_EQ(nanPixel[0], 1.0f);
  EXPECT_EQ(nanPixel[1], 1.0f);
  EXPECT_EQ(nanPixel[2], 0.0f);
  EXPECT_EQ(nanPixel[3], 1.0f);
}

TEST_F(UtilityPrograms, GaussianBlurSpreadsAlongItsDirectionWithSigmaAThirdOfTheRadius) {
  const int w = 64, h = 64;
  std::vector<float> point = solid(w, h, 0.0f, 0.0f, 0.0f, 0.0f);
  setTexel(point, w, 32, 32, 1.0f, 1.0f, 1.0f, 0.0f);
  const GLuint texture = makeTexture(w, h, point.data());
  for (int vertical = 0; vertical < 2; ++vertical) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    // Radius 12 x 720 / 64 / 11.25: 12 pixels.
    const std::vector<float> out = runPass(PROGRAM_GAUSSIAN_BLUR, w, h, {{0, texture}}, [&] {
      setFloat(3, static_cast<float>(vertical));
      setVec2(LOCATION_TEXEL_SIZE, 1.0f / w, 1.0f / h);
      setFloat(LOCATION_PASS_SCALE, 11.25f);
    });
    const double sigma = 4.0;
    double norm = 0.0;
    // The kernel is cut off at 12 pixels, so its 25 weights are divided by their own sum. Without
    // this the expected values would add up to slightly more than the point's light.
    for (int d = -12; d <= 12; ++d) norm += std::exp(-d * d / (2 * sigma * sigma));
    // Goes two pixels past the radius to check that the blur really ends there.
    for (int d = -14; d <= 14; ++d) {
      const int x = vertical ? 32 : 32 + d, y = vertical ? 32 + d : 32;
      const double expected = std::abs(d) <= 12 ? std::exp(-d * d / (2 * sigma * sigma)) / norm : 0.0;
      EXPECT_NEAR(pixelAt(out, w, x, y)[0], expected, 1e-5) << "offset " << d;
      // Nothing across the blur direction.
      const int ax = vertical ? 32 + 3 : 32, ay = vertical ? 32 : 32 + 3;
      EXPECT_EQ(pixelAt(out, w, ax, ay)[0], 0.0f);
    }
    // The input's alpha is 0 everywhere, so this 1 is written by the pass itself.
    EXPECT_EQ(pixelAt(out, w, 0, 0)[3], 1.0f);
  }
  std::vector<float> broken = solid(w, h, 0.5f, 0.5f, 0.5f, 0.5f);
  setTexel(broken, w, 10, 10, kNan, 0.0f, 0.0f, 0.0f);
  const GLuint brokenTexture = makeTexture(w, h, broken.data());
  const std::vector<float> out = runPass(PROGRAM_GAUSSIAN_BLUR, w, h, {{0, brokenTexture}}, [&] {
    setVec2(LOCATION_TEXEL_SIZE, 1.0f / w, 1.0f / h);
    setFloat(LOCATION_PASS_SCALE, 11.25f);
  });
  // Two texels along the row from the NaN, a pixel within the blur's reach becomes 0 instead of
  // NaN. The direction is not set here, so this relies on the program blurring horizontally by
  // default.
  EXPECT_EQ(pixelAt(out, w, 12, 10)[0], 0.0f);
  EXPECT_NEAR(pixelAt(out, w, 40, 40)[0], 0.5f, 1e-5f);
}

TEST_F(UtilityPrograms, LineBlurHasTriangularWeightsAndPassesThroughWhenOff) {
  const int w = 32, h = 16;
  std::vector<float> point = solid(w, h, 0.0f, 0.0f, 0.0f, 0.25f);
  // The point is as bright as the sum of the weights, so each output texel equals its own weight:
  // at offset 2, 4 x 0.5 / 4 = 0.5.
  setTexel(point, w, 16, 8, 4.0f, 4.0f, 4.0f, 0.25f);
  const GLuint texture = makeTexture(w, h, point.data());
  // Half-length 3 along x: weights 1, 0.75, 0.5, 0.25 out of a sum of 4.
  const std::vector<float> out = runPass(PROGRAM_LINE_BLUR, w, h, {{1, texture}}, [&] {
    setFloat(1, 3.0f);
    setVec2(LOCATION_TEXEL_SIZE, 1.0f / w, 1.0f / h);
  });
  const float weights[] = {1.0f, 0.75f, 0.5f, 0.25f, 0.0f};
  for (int d = -4; d <= 4; ++d) EXPECT_NEAR(pixelAt(out, w, 16 + d, 8)[0], weights[std::abs(d)], 1e-5f) << d;
  EXPECT_EQ(pixelAt(out, w, 16, 9)[0], 0.0f);
  EXPECT_EQ(pixelAt(out, w, 16, 8)[3], 1.0f);

  // Along (0, 1) it spreads vertically; off, the input passes unchanged.
  const std::vector<float> down = runPass(PROGRAM_LINE_BLUR, w, h, {{1, texture}}, [&] {
    setFloat(1, 3.0f);
    setVec2(2, 0.0f, 1.0f);
    setVec2(LOCATION_TEXEL_SIZE, 1.0f / w, 1.0f / h);
  });
  EXPECT_NEAR(pixelAt(down, w, 16, 10)[0], 0.5f, 1e-5f);
  EXPECT_EQ(pixelAt(down, w, 18, 8)[0], 0.0f);
  // Tiny values of either sign must count as off, not only an exact 0.
  for (float off : {0.0f, 0.00009f, -0.00009f}) {
    const std::vector<float> same = runPass(PROGRAM_LINE_BLUR, w, h, {{1, texture}}, [&] {
      setFloat(809, off);
      setVec2(LOCATION_TEXEL_SIZE, 1.0f / w, 1.0f / h);
    });
    EXPECT_EQ(pixelAt(same, w, 16, 8)[0], 4.0f);
    EXPECT_EQ(pixelAt(same, w, 17, 8)[0], 0.0f);
    // With the blur off the input's alpha of 0.25 survives, whereas the blurred result above has
    // alpha 1.
    EXPECT_EQ(pixelAt(same, w, 17, 8)[3], 0.25f);
  }
  // A NaN in the line gives 0, alpha 1.
  std::vector<float> broken = solid(w, h, 1.0f, 1.0f, 1.0f, 1.0f);
  setTexel(broken, w, 16, 8, kNan, 0.0f, 0.0f, 1.0f);
  const GLuint brokenTexture = makeTexture(w, h, broken.data());
  const std::vector<float> nan = runPass(PROGRAM_LINE_BLUR, w, h, {{1, brokenTexture}}, [&] {
    setFloat(1, 3.0f);
    setVec2(LOCATION_TEXEL_SIZE, 1.0f / w, 1.0f / h);
  });
  EXPECT_EQ(pixelAt(nan, w, 17, 8)[0], 0.0f);
  EXPECT_EQ(pixelAt(nan, w, 17, 8)[3], 1.0f);
  // Four rows away from the NaN and blurred along x, this pixel never reads it and keeps the
  // constant.
  EXPECT_NEAR(pixelAt(nan, w, 16, 12)[0], 1.0f, 1e-5f);
}

TEST_F(UtilityPrograms, LensGhostsMirrorBrightLightThroughTheCentre) {
  const int w = 64, h = 64;
  const std::vector<float> dark = solid(w, h, 0.0f, 0.0f, 0.0f, 1.0f);
  std::vector<float> glow = dark;
  for (int y = 28; y < 36; ++y)
    for (int x = 44; x < 52; ++x) setTexel(glow, w, x, y, 20.0f, 20.0f, 20.0f, 1.0f);  // right of centre
  const GLuint darkTexture = makeTexture(w, h, dark.data());
  const GLuint glowTexture = makeTexture(w, h, glow.data());
  auto texel = [&] { setVec2(LOCATION_TEXEL_SIZE, 1.0f / w, 1.0f / h); };

  // With all three inputs dark the pass must add no light of its own. The second run changes only
  // unit 2, so whatever light appears there comes from the glow.
  const std::vector<float> none =
      runPass(PROGRAM_LENS_GHOSTS, w, h, {{0, darkTexture}, {1, darkTexture}, {2, darkTexture}}, texel);
  EXPECT_EQ(pixelAt(none, w, 10, 32)[0], 0.0f);
  EXPECT_EQ(pixelAt(none, w, 10, 32)[3], 1.0f);

  const std::vector<float> out =
      runPass(PROGRAM_LENS_GHOSTS, w, h, {{0, darkTexture}, {1, darkTexture}, {2, glowTexture}}, texel);
  double left = 0.0, right = 0.0;
  bool tinted = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float* p = pixelAt(out, w, x, y);
      (x < w / 2 ? left : right) += p[0] + p[1] + p[2];
      // The glow is grey, with equal red and blue, so a difference between them can only come from
      // the ghosts' own colours.
      tinted = tinted || std::fabs(p[0] - p[2]) > 0.01f;
      EXPECT_EQ(p[3], 1.0f);
    }
  EXPECT_GT(left, 0.0);
  EXPECT_GT(left, right);  // most ghosts are mirrored to the other side
  EXPECT_TRUE(tinted);
}
