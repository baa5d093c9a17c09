// The mip-pyramid node kinds: which levels the blur pyramid writes, from
// which source and at which size, and the mip chain's per-level viewport,
// texel size and source level and its resolve over the whole pyramid.
#include <gtest/gtest.h>

#include "core/demo_globals.h"
#include "gl/gl_entry_table.h"
#include "render/blur_pyramid_node.h"
#include "render/mip_chain_node.h"
#include "shaders/program_ids.h"
#include "tests/render/test_programs.h"
#include "devkit/gl_fixture.h"

namespace {

// Renders the blur pyramid and mip chain nodes with test programs that write the level, pass,
// source level and texel size they were given as colours, then reads single mip levels back to see
// how each was drawn. The blur program adds 1 to what it samples, so red counts the passes along
// the chain of sources. Sampling ranges are checked through a helper that binds the texture on the
// active unit and leaves that unit's 2D binding at 0, so it belongs after a render and not between
// binding and drawing.
GLint textureParameter(uint32_t texture, GLenum name) {
  GLint value = 0;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
  glBindTexture(GL_TEXTURE_2D, 0);
  return value;
}

class PyramidNodesTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    screenWidth = 1280;
    screenHeight = 720;
    glViewport(0, 0, 1280, 720);
    // r counts the passes along the chain of sources; g = 10 level + pass;
    // b, a = the size the texel size describes.
    installFullscreenProgram(PROGRAM_BLUR_PYRAMID, R"(#version 430
      layout(location = 40, binding = 0) uniform sampler2D source;
      layout(location = 750) uniform int level;
      layout(location = 751) uniform int pass;
      layout(location = 1000) uniform vec2 texel;
      in vec2 uv;
      layout(location = 0) out vec4 colour;
      void main() {
        float lod = float(max(level - (1 - pass), 0));
        colour = vec4(textureLod(source, uv, lod).r + 1.0, float(10 * level + pass), 1.0 / texel);
      })");
  }
};

TEST_F(PyramidNodesTest, BlurPyramidWritesEightLevelsAlternatingScratchAndOutput) {
  BlurPyramidNode node(1280, 720, false);
  node.addInput(makeFilledTexture(8, 8, 0.0f, 0, 0, 1));
  // If this input were sampled anywhere, 50 would be carried into every later count.
  node.addInput(makeFilledTexture(8, 8, 50.0f, 0, 0, 1));  // only input 0 is used
  node.render(0.0f, 8);
  // Each size is the one before halved and rounded down, with 45 giving 22 and 11 giving 5, as GL
  // sizes mip levels.
  const int32_t sizes[8][2] = {{1280, 720}, {640, 360}, {320, 180}, {160, 90},
                               {80, 45},    {40, 22},   {20, 11},   {10, 5}};
  for (int32_t level = 0; level < 8; ++level) {
    SCOPED_TRACE(level);
    const int32_t w = sizes[level][0], h = sizes[level][1];
    // The last texel of the level is read, so a viewport too small for the level would leave it
    // undrawn.
    Texel scratch = readTexel(node.scratchTarget->colourTexture(0), level, w - 1, h - 1);
    Texel output = readTexel(node.target->colourTexture(0), level, w - 1, h - 1);
    // Level 0 reads the input: horizontal 0 + 1 = 1, vertical 2. Level 1 then reads the output's
    // level 0 and gives 3, then 4. A pass that sampled the wrong texture or level would break the
    // count from there on.
    EXPECT_FLOAT_EQ(scratch.r, 2.0f * level + 1.0f) << "horizontal pass from the output's level below";
    EXPECT_FLOAT_EQ(output.r, 2.0f * level + 2.0f) << "vertical pass from the scratch at this level";
    EXPECT_FLOAT_EQ(scratch.g, 10.0f * level);
    EXPECT_FLOAT_EQ(output.g, 10.0f * level + 1.0f);
    EXPECT_FLOAT_EQ(output.b, static_cast<float>(w));
    EXPECT_FLOAT_EQ(output.a, static_cast<float>(h));
  }
  for (uint32_t texture : {node.target->colourTexture(0), node.scratchTarget->colourTexture(0)}) {
    // Base and max level belong to the texture object, so a range left narrowed by one pass would
    // limit every later sampler of it.
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_BASE_LEVEL), 0);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MAX_LEVEL), 8);
  }
  EXPECT_TRUE(node.hasRendered);
}

TEST_F(PyramidNodesTest, BlurPyramidOfOnePixelStopsAfterLevel0) {
  // Going on would attach mip levels a 1x1 texture does not have (a GL error).
  BlurPyramidNode node(1, 1, false);
  node.addInput(makeFilledTexture(1, 1, 0.0f, 0, 0, 1));
  node.render(0.0f, 8);
  Texel output = readTexel(node.target->colourTexture(0), 0, 0, 0);
  // Only level 0 is drawn: the horizontal pass gives 1 and the vertical one 2, and green is 10 * 0
  // + 1 = 1.
  EXPECT_FLOAT_EQ(output.r, 2.0f);
  EXPECT_FLOAT_EQ(output.g, 1.0f);
  EXPECT_FLOAT_EQ(output.b, 1.0f);
}

TEST_F(PyramidNodesTest, MipChainDrawsEachLevelFromTheOneBelowThenResolvesTheWholePyramid) {
  installFullscreenProgram(PROGRAM_REFLECTION_PYRAMID, R"(#version 430
    layout(location = 1000) uniform vec2 texel;
    layout(location = 1001) uniform float sourceLevel;
    in vec2 uv;
    layout(location = 0) out vec4 colour;
    layout(location = 1) out vec4 direction;
    void main() {
      colour = vec4(texel, sourceLevel, 1.0);
      direction = vec4(uv, 0.0, 1.0);
    })");
  // Level 8 is asked for explicitly, so the answers show whether the resolve can reach the top of
  // both pyramid textures: colour there holds source level 7, and direction holds 0.75 in its
  // right texel.
  installFullscreenProgram(PROGRAM_REFLECTION_RESOLVE, R"(#version 430
    layout(location = 40, binding = 0) uniform sampler2D pyramidColour;
    layout(location = 41, binding = 1) uniform sampler2D pyramidDirection;
    layout(location = 42, binding = 2) uniform sampler2D third;
    layout(location = 1000) uniform vec2 texel;
    in vec2 uv;
    layout(location = 0) out vec4 colour;
    void main() {
      colour = vec4(textureLod(pyramidColour, uv, 8.0).b, textureLod(pyramidDirection, vec2(0.75, 0.5), 8.0).r,
                    texture(third, uv).r, 1.0 / texel.x);
    })");
  MipChainNode node(1280, 720, 2.0f);
  // Only input 2 has a value of its own. The first two are zero, so the 7 and 0.75 expected from
  // units 0 and 1 can only come from the pyramid taking their places.
  for (float value : {0.0f, 0.0f, 0.625f, 0.0f}) node.addInput(makeFilledTexture(4, 4, value, 0, 0, 1));
  ASSERT_EQ(node.pyramidTarget->width, 640);
  ASSERT_EQ(node.pyramidTarget->height, 360);
  node.render(0.0f, 7);

  const uint32_t colour = node.pyramidTarget->colourTexture(0);
  const uint32_t direction = node.pyramidTarget->colourTexture(1);
  for (int32_t level = 0; level <= 8; ++level) {
    SCOPED_TRACE(level);
    Texel seen = readTexel(colour, level, 0, 0);
    // The texel size doubles per level from the unrounded size: level 8 gives 256 / 640 = 0.4
    // across, although that level is 2 texels wide and 1 / 2 would be 0.5.
    float texels = static_cast<float>(1 << level);
    EXPECT_FLOAT_EQ(seen.r, texels / 640.0f);
    EXPECT_FLOAT_EQ(seen.g, texels / 360.0f);
    // Level 0 has nothing below it and is given source level 0 instead of -1.
    EXPECT_FLOAT_EQ(seen.b, level == 0 ? 0.0f : static_cast<float>(level - 1));
  }
  // Level 8 is 2x1 and its viewport covers exactly that: the right texel is
  // at three quarters across.
  Texel right = readTexel(direction, 8, 1, 0);
  EXPECT_FLOAT_EQ(right.r, 0.75f);
  EXPECT_FLOAT_EQ(right.g, 0.5f);

  Texel resolved = readTexel(node.target->colourTexture(0), 0, 320, 180);
  EXPECT_FLOAT_EQ(resolved.r, 7.0f) << "pyramid colour with all levels on unit 0";
  EXPECT_FLOAT_EQ(resolved.g, 0.75f) << "pyramid direction on unit 1";
  EXPECT_FLOAT_EQ(resolved.b, 0.625f) << "input 2 stays on unit 2";
  EXPECT_FLOAT_EQ(resolved.a, 640.0f);

  EXPECT_EQ(node.pyramidTarget->level, 0);
  EXPECT_EQ(textureParameter(colour, GL_TEXTURE_MAX_LEVEL), 8);
  // Binding the pyramid again must select the full 640 by 360 of level 0; a level or viewport left
  // over from the last step of the chain would show in the query.
  node.pyramidTarget->bindForDrawing();
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  node.pyramidTarget->unbindAndRestore();
  EXPECT_EQ(viewport[2], 640);
  EXPECT_EQ(viewport[3], 360);
}

TEST_F(PyramidNodesTest, MipChainOfASmallPictureDrawsOnlyTheLevelsItsPyramidHas) {
  installFullscreenProgram(PROGRAM_REFLECTION_PYRAMID, R"(#version 430
    layout(location = 1001) uniform float sourceLevel;
    layout(location = 0) out vec4 colour;
    layout(location = 1) out vec4 direction;
    void main() {
      colour = vec4(sourceLevel + 1.0);
      direction = vec4(1.0);
    })");
  installFullscreenProgram(PROGRAM_REFLECTION_RESOLVE, R"(#version 430
    layout(location = 40, binding = 0) uniform sampler2D pyramidColour;
    in vec2 uv;
    layout(location = 0) out vec4 colour;
    void main() { colour = textureLod(pyramidColour, uv, 8.0); })");
  // Screen size, and the levels of its half-size pyramid: the full nine
  // need 256 texels one way (a 512-pixel screen).
  const struct {
    // The pyramid is half the screen, and its longer side sets the count: 320x180 gives 160x90,
    // which halves 160, 80, 40, 20, 10, 5, 2, 1, so 8 levels. 1280x720 could have 10 but the chain
    // stops at 9.
    int32_t width, height, levels;
  } cases[] = {{1280, 720, 9}, {512, 100, 9}, {320, 180, 8}, {100, 60, 6}, {2, 2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    screenWidth = c.width;
    screenHeight = c.height;
    // Errors still queued from earlier work are drained first, so the check after the render
    // speaks for this node alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    MipChainNode node(c.width, c.height, 2.0f);
    node.addInput(makeFilledTexture(4, 4, 0.0f, 0, 0, 1));
    node.render(0.0f, 7);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(node.levelCount, c.levels);
    const uint32_t colour = node.pyramidTarget->colourTexture(0);
    EXPECT_EQ(textureParameter(colour, GL_TEXTURE_MAX_LEVEL), c.levels - 1);
    // The top level is written from the one below; the resolve reads it.
    EXPECT_FLOAT_EQ(readTexel(colour, c.levels - 1, 0, 0).r, c.levels == 1 ? 1.0f : static_cast<float>(c.levels - 1));
    // The resolve asks for level 8 and GL clamps that to the max level. For 320x180 this is level
    // 7, drawn from level 6, which holds 6 + 1 = 7; a single-level pyramid holds 0 + 1 = 1.
    EXPECT_FLOAT_EQ(readTexel(node.target->colourTexture(0), 0, 0, 0).r,
                    c.levels == 1 ? 1.0f : static_cast<float>(c.levels - 1));
  }
}

}  // namespace
