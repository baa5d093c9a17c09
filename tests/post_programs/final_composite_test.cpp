// Program final_composite: with every default only the dither and the
// sRGB encoding change the tone-mapped colour; a fade with alpha 1 replaces
// the picture; the flash (804) brightens the highlights and keeps black
// black, the black point (997) takes the darkest tones to black; the
// diagnostic view 991 = 9 shows and clears the tile counters.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/post_programs/post_pass.h"
#include "devkit/gl_fixture.h"
#include "shaders/uniform_locations.h"

namespace {

// Runs the compositing program on small synthetic pictures and compares the read-back with CPU
// versions of the tone curve, the sRGB encoding and the counter colour ramp, or with a plain draw
// of the same picture. The fixture owns the program and the shared input textures, and draw()
// renders the random picture with whatever uniforms are set at that moment. Uniform values stay in
// the program object between draws, so the order of setting, drawing and resetting decides what
// each check sees.
constexpr int kSize = 64;
const char* const kFile = "final_composite.frag.glsl";
constexpr float kDitherReach = 1.4f / 255.0f;  // largest change of the dither before encoding

float toneCurve(float x) {
  const float a = 0.15f, b = 0.4f, c = 0.16f, d = 1.0f, e = 0.025f, f = 0.25f;
  // At x = 0 the fraction is e / f, so the subtraction maps black to exactly 0.
  return (x * (a * x + c * b) + d * e) / (x * (a * x + b) + d * f) - e / f;
}
// Dividing by the curve at 8 makes an input of 8 come out as 1; brighter inputs exceed 1, for
// example 20 gives about 1.18.
float toneMapped(float x) { return toneCurve(x) / toneCurve(8.0f); }
float encodeSrgb(float x) { return x < 0.0031308f ? 12.92f * x : 1.055f * std::pow(std::fabs(x), 1 / 2.4f) - 0.055f; }

class FinalCompositeTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    program = postProgram(kFile);
    // A fatal failure here skips the test body but not TearDown, which then passes on the zeros
    // the members were initialised with.
    ASSERT_NE(program, 0u);
    // The first test rebuilds these pixels as its reference, so size, range and seed must stay
    // equal in both places.
    main = makeTexture(kSize, kSize, randomPixels(kSize, kSize, 0.05f, 3.0f, 7), false);
    black = makeFlatTexture(kSize, kSize, {0, 0, 0, 0});
    blackPyramid = makeFlatTexture(kSize, kSize, {0, 0, 0, 0}, true);
    // The glUniform calls below write to the program in use, so it has to be bound first.
    glUseProgram(program);
    glUniform2f(LOCATION_TEXEL_SIZE, 1.0f / kSize, 1.0f / kSize);
    glUniform1i(LOCATION_FRAME_INDEX, 37);
  }
  void TearDown() override {
    deleteTexture(main);
    deleteTexture(black);
    deleteTexture(blackPyramid);
    GlTest::TearDown();
  }
  Pixels draw() {
    PassTarget target(kSize, kSize);
    drawPass(target, {{0, black}, {1, main}, {2, black}, {3, blackPyramid}, {4, black}});
    return target.read();
  }
  GLuint program = 0, main = 0, black = 0, blackPyramid = 0;
};

TEST_F(FinalCompositeTest, DefaultsChangeTheToneMappedColourOnlyByDitherAndSrgb) {
  Pixels in = randomPixels(kSize, kSize, 0.05f, 3.0f, 7);
  struct Case {
    const char* what;
    float dither;     // location 813
    float tolerance;  // allowed change before encoding
  } cases[] = {{"dither off: sRGB of the tone-mapped colour", 0.0f, 2e-5f},
               {"dither on (the default): within the dither's reach", 1.0f, kDitherReach + 2e-5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setUniform(program, 813, c.dither);
    Pixels out = draw();
    float largest = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        for (int ch = 0; ch < 3; ++ch) {
          // The defaults mix 10 % of the (black) blur pyramid into the colour.
          float mapped = toneMapped(0.9f * at(in, kSize, x, y, ch));
          // The tolerance applies before encoding, because the dither is added there. The encoding
          // rises with its input, so encoding both ends gives valid limits for the output.
          float lo = encodeSrgb(mapped - c.tolerance), hi = encodeSrgb(mapped + c.tolerance);
          float got = at(out, kSize, x, y, ch);
          ASSERT_GE(got, lo - 1e-6f) << x << "," << y;
          ASSERT_LE(got, hi + 1e-6f) << x << "," << y;
          largest = std::fmax(largest, std::fabs(got - encodeSrgb(mapped)));
        }
    // The limits alone would also accept a picture without any dither, so the largest deviation
    // must exceed half an 8-bit step.
    if (c.dither > 0) {
      EXPECT_GT(largest, 0.5f / 255.0f) << "the dither must show";
    }
    EXPECT_EQ(at(out, kSize, 10, 20, 3), 1.0f);
  }
}

TEST_F(FinalCompositeTest, FadeWithAlphaOneReplacesThePicture) {
  struct Case {
    std::array<float, 3> colour;
  } cases[] = {{{0.0f, 0.0f, 0.0f}}, {{0.25f, 0.5f, 0.75f}}};
  setUniform(program, 813, 0.0f);
  for (const Case& c : cases) {
    setUniform(program, 815, c.colour[0], c.colour[1], c.colour[2], 1.0f);
    Pixels out = draw();
    for (int i = 0; i < kSize * kSize; ++i)
      for (int ch = 0; ch < 3; ++ch) ASSERT_NEAR(out[i * 4 + ch], encodeSrgb(c.colour[ch]), 1e-5f) << i;
  }
  // A fade left at alpha 1 would cover the picture in any later draw with this program.
  setUniform(program, 815, 0, 0, 0, 0);
}

TEST_F(FinalCompositeTest, FlashAddsLightAndBlackPointDeepensTheShadows) {
  // Four bands across the picture: black, a deep shadow, a mid-tone and a
  // highlight, over a black blur pyramid (nothing to bloom).
  const float bands[4] = {0.0f, 0.004f, 1.0f, 20.0f};
  Pixels in(kSize * kSize * 4);
  // 64 columns give four bands of 16. They are grey, so reading one channel in drawBands is
  // enough.
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      for (int ch = 0; ch < 4; ++ch) in[(y * kSize + x) * 4 + ch] = ch == 3 ? 1.0f : bands[x / 16];
  GLuint banded = makeTexture(kSize, kSize, in);
  setUniform(program, 813, 0.0f);
  setUniform(program, 811, 0.0f);
  auto drawBands = [&]() {
    PassTarget target(kSize, kSize);
    drawPass(target, {{0, black}, {1, banded}, {2, black}, {3, blackPyramid}, {4, black}});
    Pixels out = target.read();
    std::array<float, 4> band;
    // Samples the band centres, x = 8, 24, 40 and 56, away from the borders between bands.
    for (int b = 0; b < 4; ++b) band[b] = at(out, kSize, b * 16 + 8, 32, 1);
    return band;
  };
  // The reference has to be drawn before any case changes a uniform.
  const std::array<float, 4> plain = drawBands();
  struct Case {
    const char* what;
    int location;
    float value;
  } cases[] = {{"flash", 804, 1.0f}, {"black point", 997, 0.02f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setUniform(program, c.location, c.value);
    const std::array<float, 4> got = drawBands();
    // Reset before the checks, so the next case differs from the plain picture by its own setting
    // alone.
    setUniform(program, c.location, 0.0f);
    EXPECT_LT(got[0], 1e-4f) << "black stays black";
    if (c.location == 804) {
      EXPECT_NEAR(got[1], plain[1], 1e-3f) << "the shadows do not lift";
      EXPECT_GT(got[2], plain[2] + 0.02f) << "the mid-tones brighten";
      // The band of 20 tone-maps to about 1.18, so there may be no room for another 0.02; the
      // required level is therefore capped just below white.
      EXPECT_GT(got[3], std::fmin(plain[3] + 0.02f, 0.999f)) << "the highlight burns towards white";
    } else {
      // The input of 0.004 tone-maps to about 0.0006, so it lies below the black point of 0.02 on
      // either side of the tone curve.
      EXPECT_LT(got[1], 1e-4f) << "a deep shadow goes to black";
      EXPECT_LT(got[2], plain[2]);
      EXPECT_NEAR(got[3], plain[3], 0.02f) << "the highlight keeps its level";
    }
  }
  setUniform(program, 811, 0.1f);
  deleteTexture(banded);
}

TEST_F(FinalCompositeTest, PictureLeavesOpaqueWhateverTheGrade) {
  // Grain, vignette and fade act on all four channels; the window must not
  // turn translucent where they do.
  struct Case {
    const char* what;
    int location;
    std::array<float, 4> value;
  } cases[] = {{"vignette", 807, {1.5f, 0, 0, 0}}, {"grain", 810, {1.0f, 0, 0, 0}},
               {"half fade to a clear colour", 815, {0.2f, 0.2f, 0.2f, 0.5f}}};
  // Settings are not reset between cases: the grain is drawn with the vignette still on, and the
  // fade with both.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    glUseProgram(program);
    // Location 815 takes four components and the others a single float; a glUniform call of the
    // wrong size is an error and leaves the value unchanged.
    if (c.location == 815) {
      glUniform4f(c.location, c.value[0], c.value[1], c.value[2], c.value[3]);
    } else {
      glUniform1f(c.location, c.value[0]);
    }
    Pixels out = draw();
    for (int i = 0; i < kSize * kSize; ++i) ASSERT_EQ(out[i * 4 + 3], 1.0f) << "pixel " << i;
  }
  setUniform(program, 807, 0.0f);
  setUniform(program, 810, 0.0f);
  setUniform(program, 815, 0, 0, 0, 0);
}

TEST_F(FinalCompositeTest, TileCounterViewShowsAndClearsEveryCounter) {
  // The counter image as the engine makes it: 512 x 256 r32i on image unit 1.
  const int w = 512, h = 256;
  std::vector<int> counters(w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) counters[y * w + x] = 5 * x + 40 * y;
  GLuint image = 0;
  glGenTextures(1, &image);
  glBindTexture(GL_TEXTURE_2D, image);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R32I, w, h, 0, GL_RED_INTEGER, GL_INT, counters.data());
  // Integer textures cannot be filtered linearly, and the default minification filter would ask
  // for mipmap levels that this texture does not have.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindImageTexture(1, image, 0, GL_FALSE, 0, GL_READ_WRITE, GL_R32I);

  setUniform(program, 991, 9.0f);
  setUniform(program, 990, 400.0f);
  Pixels out = draw();
  // Makes the shader's image writes visible to the glGetTexImage call below.
  glMemoryBarrier(GL_TEXTURE_UPDATE_BARRIER_BIT);

  auto ramp = [](float x, int ch) {
    float t = std::fmin(std::fmax(x, 0.0f), 1.0f);
    // Runs from black at 0 to white at 1. Blue peaks near 0.29 and falls back to 0, until the
    // power term lifts it again close to 1.
    float v[3] = {std::sqrt(t), t * t * t, std::fmax(std::sin(1.75f * 3.14159265f * t), std::pow(t, 12.0f))};
    return std::fmin(std::fmax(v[ch], 0.0f), 1.0f);
  };
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Each counter covers 4 x 8 pixels. Pixel (33, 17) shows counter (8, 2), which holds 40 + 80
      // = 120, or 0.3 of the full scale of 400. The largest visible counter is 355, so the ramp is
      // never clipped.
      float shown = counters[(y / 8) * w + x / 4] / 400.0f;
      for (int ch = 0; ch < 3; ++ch) ASSERT_NEAR(at(out, kSize, x, y, ch), ramp(shown, ch), 1e-4f) << x << "," << y;
    }

  // No counter is negative, so a read-back that writes nothing cannot pass as a cleared or an
  // untouched value.
  std::vector<int> after(w * h, -1);
  glBindTexture(GL_TEXTURE_2D, image);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RED_INTEGER, GL_INT, after.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Only the 16 x 8 counters under the 64 x 64 target are drawn and cleared; the rest of the
      // image must keep its values.
      bool shownTile = x < kSize / 4 && y < kSize / 8;
      ASSERT_EQ(after[y * w + x], shownTile ? 0 : counters[y * w + x]) << x << "," << y;
    }

  // A second frame with nothing counted shows the bottom of the ramp.
  out = draw();
  for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(at(out, kSize, 33, 17, ch), ramp(0.0f, ch), 1e-6f);

  setUniform(program, 991, 0.0f);
  glBindImageTexture(1, 0, 0, GL_FALSE, 0, GL_READ_WRITE, GL_R32I);
  glDeleteTextures(1, &image);
}

}  // namespace
