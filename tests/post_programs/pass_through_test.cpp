// The lens programs' "off" settings: each must hand its input on unchanged,
// alpha included, or the post graph would alter a picture whose effects are
// all switched off. Every case binds distinct random textures on every unit
// the node binds, so reading the wrong unit shows too.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/post_programs/post_pass.h"
#include "devkit/gl_fixture.h"
#include "shaders/uniform_locations.h"

namespace {

// Runs a table of shader settings and compares each pass's output with one of its own inputs,
// value by value. A case names a shader, the units to fill, the uniforms that switch the effect
// off and the unit expected back. The test keeps a CPU copy of the random pixels it uploads, draws
// into a target of the same size and reports the largest difference.
constexpr int kSize = 64;

struct UniformValue {
  int location;
  // Picks the glUniform call in apply; the components of v beyond it are not used.
  int count;
  float v[4];
};

struct PassThroughCase {
  const char* what;
  const char* file;
  std::vector<int> randomUnits;  // units bound with random textures
  std::vector<int> zeroUnits;    // units bound with black textures
  // Must also appear in randomUnits, since only those units have a CPU copy to compare against.
  int passedUnit;                // the unit that must come out unchanged
  std::vector<UniformValue> uniforms;
  float tolerance;
};

const UniformValue kStaticCamera[] = {
    {1, 3, {0.0f, 1.0f, 5.0f}}, {2, 3, {0.0f, 0.0f, -1.0f}}, {3, 3, {0.0f, 1.0f, 0.0f}},
    {11, 3, {0.0f, 1.0f, 5.0f}}, {12, 3, {0.0f, 0.0f, -1.0f}}, {13, 3, {0.0f, 1.0f, 0.0f}},
    {10, 1, {60.0f}},
};

// Appends the camera to the case's own uniforms; locations 11 to 13 repeat the values of 1 to 3,
// so the two cameras are the same.
std::vector<UniformValue> withStaticCamera(std::vector<UniformValue> rest) {
  rest.insert(rest.end(), std::begin(kStaticCamera), std::end(kStaticCamera));
  return rest;
}

void apply(GLuint program, const UniformValue& u) {
  glUseProgram(program);
  switch (u.count) {
    case 1: glUniform1f(u.location, u.v[0]); break;
    case 2: glUniform2f(u.location, u.v[0], u.v[1]); break;
    case 3: glUniform3f(u.location, u.v[0], u.v[1], u.v[2]); break;
    default: glUniform4f(u.location, u.v[0], u.v[1], u.v[2], u.v[3]); break;
  }
}

class PassThroughTest : public GlTest {};

TEST_F(PassThroughTest, OffSettingsCopyTheInput) {
  const PassThroughCase cases[] = {
      {"11: radius 1 (the default)", "bokeh_first.frag.glsl", {0}, {}, 0,
       {{11, 1, {1.0f}}, {9, 1, {5.0f}}}, 0.0f},
      {"11: radius below 1", "bokeh_first.frag.glsl", {0}, {}, 0, {{11, 1, {0.5f}}, {9, 1, {5.0f}}}, 0.0f},
      {"12: radius 1 and a black particle layer", "bokeh_second_overlay.frag.glsl", {0, 1}, {2}, 0,
       {{11, 1, {1.0f}}}, 0.0f},
      {"13: strength 0", "chromatic_aberration.frag.glsl", {0, 1}, {}, 1, {{1, 1, {0.0f}}}, 0.0f},
      {"17: strength 0", "radial_blur.frag.glsl", {0}, {}, 0, {{3, 1, {0.0f}}}, 0.0f},
      {"16: amount 0", "motion_blur.frag.glsl", {0, 1}, {}, 0,
       {{20, 1, {0.0f}}, {991, 1, {0.0f}}, {11, 3, {30.0f, 0.0f, 0.0f}}}, 0.0f},
      {"16: diagnostic view 1", "motion_blur.frag.glsl", {0, 1}, {}, 0,
       {{20, 1, {1.0f}}, {991, 1, {1.0f}}, {11, 3, {30.0f, 0.0f, 0.0f}}}, 0.0f},
      {"16: a camera that did not move", "motion_blur.frag.glsl", {0, 1}, {}, 0,
       withStaticCamera({{20, 1, {1.0f}}, {991, 1, {0.0f}}}), 2e-4f},
      {"22: switch 0", "streaks.frag.glsl", {0, 1, 2}, {}, 1, {{809, 1, {0.0f}}}, 0.0f},
      {"22: switch just below 0.0001", "streaks.frag.glsl", {0, 1, 2}, {}, 1, {{809, 1, {-0.00009f}}}, 0.0f},
      {"23: filter switch off", "temporal_accumulation.frag.glsl", {0, 1}, {}, 0, {{14, 1, {0.0f}}}, 0.0f},
  };
  for (const PassThroughCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A program is built once per process and keeps its uniforms, so a case inherits whatever
    // earlier cases with the same file set and it does not set itself.
    GLuint program = postProgram(c.file);
    // Leaves the whole test, not just this case, before any texture of the case exists.
    ASSERT_NE(program, 0u);
    std::vector<UnitTexture> units;
    std::vector<Pixels> contents(32);
    for (int unit : c.randomUnits) {
      // Colours up to 5, distances (alpha) from 1 to 6.
      contents[unit] = randomPixels(kSize, kSize, 0.0f, 5.0f, 100 + unit);
      for (size_t i = 3; i < contents[unit].size(); i += 4) contents[unit][i] += 1.0f;
      units.push_back({unit, makeTexture(kSize, kSize, contents[unit], true)});
    }
    for (int unit : c.zeroUnits) units.push_back({unit, makeFlatTexture(kSize, kSize, {0, 0, 0, 0})});
    for (const UniformValue& u : c.uniforms) apply(program, u);
    setUniform(program, LOCATION_TEXEL_SIZE, 1.0f / kSize, 1.0f / kSize);
    PassTarget target(kSize, kSize);
    drawPass(target, units);
    Pixels out = target.read();
    const Pixels& in = contents[c.passedUnit];
    int worst = -1;
    float worstError = 0;
    // Index i is channel i % 4 of pixel i / 4: 259 is the alpha of pixel 64, the first one of row
    // 1.
    for (size_t i = 0; i < out.size(); ++i) {
      float error = std::fabs(out[i] - in[i]);
      if (error > worstError) worstError = error, worst = static_cast<int>(i);
    }
    // The message is built only on failure, where worstError exceeds a tolerance of at least 0, so
    // worst is no longer -1.
    EXPECT_LE(worstError, c.tolerance) << "value " << worst << ": " << out[worst] << " for " << in[worst];
    for (const UnitTexture& u : units) deleteTexture(u.texture);
  }
}

}  // namespace
