// Programs bokeh_first and bokeh_second_overlay (hexagonal depth of field, layer overlay): the two
// passes together keep the colour of an evenly blurred picture and spread a
// point light over the blur radius and no further; the second pass adds the
// particle layer (clamped) and places text and image overlays upright.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/post_programs/post_pass.h"
#include "devkit/gl_fixture.h"
#include "shaders/uniform_locations.h"

namespace {

constexpr int kSize = 64;
const char* const kFirst = "bokeh_first.frag.glsl";
const char* const kSecond = "bokeh_second_overlay.frag.glsl";

// Sets the shared depth-of-field uniforms on both programs.
void setFocus(float aperture, float focus, float maxRadius) {
  for (const char* file : {kFirst, kSecond}) {
    GLuint program = postProgram(file);
    if (file == kFirst) {
      setUniform(program, 9, aperture);
      setUniform(program, 10, focus);
    }
    setUniform(program, 11, maxRadius);
    setUniform(program, 12, 2.0f);
    setUniform(program, LOCATION_TEXEL_SIZE, 1.0f / kSize, 1.0f / kSize);
  }
}

// Runs both passes over `frame` (view distance in alpha) with the particle
// layer `particles`; returns the second pass's output.
Pixels depthOfField(const Pixels& frame, GLuint particles) {
  GLuint input = makeTexture(kSize, kSize, frame);
  PassTarget first(kSize, kSize, 2);
  glUseProgram(postProgram(kFirst));
  drawPass(first, {{0, input}});
  PassTarget second(kSize, kSize);
  glUseProgram(postProgram(kSecond));
  drawPass(second, {{0, first.textures[0]}, {1, first.textures[1]}, {2, particles}});
  deleteTexture(input);
  return second.read();
}

class BokehTest : public GlTest {};

TEST_F(BokehTest, EvenBlurKeepsColourAndPointSpreadsOverTheRadius) {
  ASSERT_NE(postProgram(kFirst), 0u);
  ASSERT_NE(postProgram(kSecond), 0u);
  GLuint noParticles = makeFlatTexture(kSize, kSize, {0, 0, 0, 0});
  const float radius = 6.0f;
  // Everything far out of focus: the radius reaches its cap.
  setFocus(10.0f, 2.0f, radius);

  Pixels even(kSize * kSize * 4);
  for (size_t i = 0; i < even.size(); ++i) even[i] = i % 4 == 3 ? 50.0f : 0.25f * (1 + i % 4);
  Pixels out = depthOfField(even, noParticles);
  for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(at(out, kSize, 32, 32, ch), 0.25f * (1 + ch), 1e-4f);
  EXPECT_NEAR(at(out, kSize, 32, 32, 3), radius, 1e-4f) << "alpha carries the blur radius";

  Pixels point(kSize * kSize * 4, 0.0f);
  for (size_t i = 3; i < point.size(); i += 4) point[i] = 50.0f;
  for (int ch = 0; ch < 3; ++ch) point[(32 * kSize + 32) * 4 + ch] = 100.0f;
  out = depthOfField(point, noParticles);
  EXPECT_LT(at(out, kSize, 32, 32, 0), 50.0f) << "the point is spread out";
  int lit = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float distance = std::hypot(x - 32.0f, y - 32.0f);
      float v = at(out, kSize, x, y, 0);
      if (distance > 2 * radius + 1.5f) {
        ASSERT_EQ(v, 0.0f) << x << "," << y;
      }
      if (v > 0.01f) ++lit;
    }
  EXPECT_GT(lit, 20) << "the light covers an area, not a line";
  deleteTexture(noParticles);
}

TEST_F(BokehTest, ParticleLayerIsAddedAndClamped) {
  ASSERT_NE(postProgram(kSecond), 0u);
  setFocus(0.0f, 2.0f, 1.0f);
  struct Case {
    const char* what;
    float particle;   // every channel of the particle layer
    float added;      // expected increase of each colour channel
  } cases[] = {{"a normal particle adds itself", 2.5f, 2.5f},
               {"negative light counts by its size", -1.5f, 1.5f},
               {"a runaway particle adds 3000", 100000.0f, 3000.0f}};
  Pixels frame = randomPixels(kSize, kSize, 0.0f, 1.0f, 9);
  GLuint input = makeTexture(kSize, kSize, frame);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GLuint particles = makeFlatTexture(kSize, kSize, {c.particle, c.particle, c.particle, c.particle});
    PassTarget target(kSize, kSize);
    glUseProgram(postProgram(kSecond));
    drawPass(target, {{0, input}, {1, input}, {2, particles}});
    Pixels out = target.read();
    for (int ch = 0; ch < 4; ++ch) {
      float expected = at(frame, kSize, 7, 9, ch) + (ch < 3 ? c.added : 0.0f);
      EXPECT_NEAR(at(out, kSize, 7, 9, ch), expected, 1e-3f) << "channel " << ch;
    }
    deleteTexture(particles);
  }
  deleteTexture(input);
}

// A two-layer array texture of 64 x 64 whose layer 1 holds `marked` where
// mark(x, y) is true and (0, 0, 0, 0) elsewhere; layer 0 stays empty.
template <typename Mark>
GLuint layerArray(std::array<float, 4> marked, Mark mark) {
  std::vector<float> texels(2 * kSize * kSize * 4, 0.0f);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if (mark(x, y))
        for (int c = 0; c < 4; ++c) texels[((kSize * kSize) + y * kSize + x) * 4 + c] = marked[c];
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA32F, kSize, kSize, 2, 0, GL_RGBA, GL_FLOAT, texels.data());
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  return texture;
}

TEST_F(BokehTest, OverlaysArePlacedUpright) {
  GLuint program = postProgram(kSecond);
  ASSERT_NE(program, 0u);
  setFocus(0.0f, 2.0f, 1.0f);
  // Text layers are drawn by GL (bottom row first): the mark is on the left.
  GLuint text = layerArray({1, 0, 0, 1}, [](int x, int) { return x < 32; });
  // Images come from PNG rows (top row first): the mark is the image's top
  // (the default vertical scale shows image rows 14 to 45 of 64 here).
  GLuint images = layerArray({0, 1, 0, 1}, [](int, int y) { return y < 20; });
  GLuint black = makeFlatTexture(kSize, kSize, {0, 0, 0, 1});
  struct Probe {
    int x, y;
    std::array<float, 3> colour;
  };
  struct Case {
    const char* what;
    float fromImages, angle, offset;
    std::array<float, 3> tint;
    std::vector<Probe> probes;
  } cases[] = {
      {"text, no turn: tinted on the left", 0.0f, 0.0f, 0.0f, {0.2f, 0.4f, 1.0f},
       {{5, 32, {0.2f, 0.4f, 1.0f}}, {58, 32, {0, 0, 0}}}},
      {"text turned half round: on the right", 0.0f, 3.14159265f, 0.0f, {1, 1, 1},
       {{5, 32, {0, 0, 0}}, {58, 32, {1, 1, 1}}}},
      {"image: its top row shows at the top", 1.0f, 0.0f, 0.5f, {1, 1, 1},
       {{32, 63, {0, 1, 0}}, {32, 32, {0, 0, 0}}, {32, 2, {0, 0, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setUniform(program, 958, 1.0f);
    setUniform(program, 959, 1.0f);
    setUniform(program, 961, c.angle);
    setUniform(program, 963, c.tint[0], c.tint[1], c.tint[2]);
    setUniform(program, 964, c.offset);
    setUniform(program, 965, c.fromImages);
    PassTarget target(kSize, kSize);
    drawPass(target, {{0, black}, {1, black}, {2, black},
                      {30, text, GL_TEXTURE_2D_ARRAY}, {31, images, GL_TEXTURE_2D_ARRAY}});
    Pixels out = target.read();
    for (const Probe& p : c.probes)
      for (int ch = 0; ch < 3; ++ch)
        EXPECT_NEAR(at(out, kSize, p.x, p.y, ch), p.colour[ch], 1e-4f) << p.x << "," << p.y << " channel " << ch;
  }
  setUniform(program, 959, 0.0f);
  deleteTexture(text);
  deleteTexture(images);
  deleteTexture(black);
}

}  // namespace
