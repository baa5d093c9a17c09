// Render targets on llvmpipe: mip-level drawing, nesting binds, formats,
// resizing, outside attachments and the incomplete-framebuffer stop.
#include <gtest/gtest.h>

#include "gl/gl_entry_table.h"
#include "render/pass_conventions.h"
#include "render/render_target.h"
#include "shaders/program_ids.h"
#include "shaders/shader_program_table.h"
#include "tests/render/gl_call_counter.h"
#include "tests/render/test_programs.h"
#include "devkit/gl_fixture.h"

namespace {

// Program index that SetUp fills and the drawing tests pass to shaderPrograms.use, so a draw
// always yields the two known output colours below.
constexpr int32_t kSolidProgram = PROGRAM_COPY;  // the test's solid colour takes its slot

// Member order matters: GL writes the viewport as x, y, width, height, and currentViewport lets it
// fill the four GLints starting at x.
struct Viewport {
  GLint x, y, width, height;
};

Viewport currentViewport() {
  Viewport v{};
  glGetIntegerv(GL_VIEWPORT, &v.x);
  return v;
}

GLint currentFramebuffer() {
  GLint name = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
  return name;
}

// Leaves the texture bound to GL_TEXTURE_2D on the active unit, as levelParameter does; a caller
// that needs another binding must set it again.
GLint textureParameter(uint32_t texture, GLenum name) {
  GLint value = 0;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
  return value;
}

// Asks about level 0 only: the storage GL really allocated (size, internal format), where
// textureParameter reads sampling state.
GLint levelParameter(uint32_t texture, GLenum name) {
  GLint value = 0;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
  return value;
}

class RenderTargetTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // The two outputs differ so a test can tell which attachment a texel came from: blue is 0.75
    // in output 0 and 0 in output 1. Both write alpha 1, which marks any texel that was drawn.
    installFullscreenProgram(kSolidProgram, R"(#version 430
      layout(location = 0) out vec4 colour;
      layout(location = 1) out vec4 second;
      void main() {
        colour = vec4(0.25, 0.5, 0.75, 1.0);
        second = vec4(1.0, 0.0, 0.0, 1.0);
      })");
    glViewport(0, 0, 1280, 720);
  }
};

TEST_F(RenderTargetTest, MipLevelDrawsIntoTheLevelsSizeAndSamplesOnlyTheLevelBelow) {
  struct Case {
    int32_t level, levelCount, width, height;
  };
  // Sizes are the base size shifted right by the level, rounding down: at level 7, 1280 gives 10
  // and 720 gives 5 (5.625 cut).
  for (Case c : {Case{3, 8, 160, 90}, Case{7, 8, 10, 5}, Case{1, 8, 640, 360}}) {
    SCOPED_TRACE(c.level);
    RenderTarget target(1280, 720, 2, FLOAT_TEXELS, false);
    // Fills the whole chain from level 0, so the level drawn below has storage to attach.
    for (int32_t i = 0; i < 2; ++i) {
      glBindTexture(GL_TEXTURE_2D, target.colourTexture(i));
      glGenerateMipmap(GL_TEXTURE_2D);
    }
    target.bindForDrawing();
    // Called while the target is bound, so the viewport has to change at once and not just at the
    // next bind.
    target.setMipLevel(c.level, c.levelCount);
    Viewport v = currentViewport();
    EXPECT_EQ(v.width, c.width);
    EXPECT_EQ(v.height, c.height);
    // Every texel of the level, and only that level, receives the colour.
    shaderPrograms.use(kSolidProgram);
    drawFullscreenTriangle();
    target.unbindAndRestore();
    for (int32_t i = 0; i < 2; ++i) {
      // Output 0 is blue-ish, output 1 red.
      Texel last = readTexel(target.colourTexture(i), c.level, c.width - 1, c.height - 1);
      // The last texel is read because a viewport too small for the level would leave that corner
      // undrawn.
      EXPECT_FLOAT_EQ(i == 0 ? last.b : last.r, i == 0 ? 0.75f : 1.0f);
      // Both outputs write alpha 1, so a draw that had reached level 0 would show here.
      EXPECT_FLOAT_EQ(readTexel(target.colourTexture(i), 0, 0, 0).a, 0.0f) << "level 0 untouched";
      // Base and max level are equal, so sampling is pinned to one level: drawing level 3 reads
      // level 2 only and never the level being written.
      EXPECT_EQ(textureParameter(target.colourTexture(i), GL_TEXTURE_BASE_LEVEL), c.level - 1);
      EXPECT_EQ(textureParameter(target.colourTexture(i), GL_TEXTURE_MAX_LEVEL), c.level - 1);
    }
    // The level stays: the next bind draws with the reduced viewport.
    target.bindForDrawing();
    EXPECT_EQ(currentViewport().width, c.width);
    // Back to level 0 with nine levels: sampling opens up to levels 0 to 8, the count minus one,
    // with filtering between levels.
    target.setMipLevel(0, 9);
    EXPECT_EQ(currentViewport().width, 1280);
    target.unbindAndRestore();
    for (int32_t i = 0; i < 2; ++i) {
      EXPECT_EQ(textureParameter(target.colourTexture(i), GL_TEXTURE_BASE_LEVEL), 0);
      EXPECT_EQ(textureParameter(target.colourTexture(i), GL_TEXTURE_MAX_LEVEL), 8);
      EXPECT_EQ(textureParameter(target.colourTexture(i), GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    }
  }
  glUseProgram(0);
}

TEST_F(RenderTargetTest, NestedBindsRestoreTheOuterFramebufferAndViewport) {
  RenderTarget outer(1280, 720, 1, FLOAT_TEXELS, true);
  RenderTarget inner(320, 180, 1, FLOAT_TEXELS, false);
  // An origin off zero and a size unlike either target's, so the last checks can only pass if all
  // four values were restored.
  glViewport(3, 4, 300, 200);

  outer.bindForDrawing();
  EXPECT_EQ(currentFramebuffer(), static_cast<GLint>(outer.framebuffer.name));
  EXPECT_EQ(currentViewport().width, 1280);

  inner.bindForDrawing();
  EXPECT_EQ(currentFramebuffer(), static_cast<GLint>(inner.framebuffer.name));
  Viewport v = currentViewport();
  EXPECT_EQ(v.width, 320);
  EXPECT_EQ(v.height, 180);

  // Unbinds run in the reverse order of the binds; each one returns to the framebuffer and
  // viewport its own bind found.
  inner.unbindAndRestore();
  EXPECT_EQ(currentFramebuffer(), static_cast<GLint>(outer.framebuffer.name));
  v = currentViewport();
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.width, 1280);
  EXPECT_EQ(v.height, 720);

  outer.unbindAndRestore();
  EXPECT_EQ(currentFramebuffer(), 0);
  v = currentViewport();
  EXPECT_EQ(v.x, 3);
  EXPECT_EQ(v.y, 4);
  EXPECT_EQ(v.width, 300);
  EXPECT_EQ(v.height, 200);
}

TEST_F(RenderTargetTest, FormatsFollowTheFloatFlag) {
  struct Case {
    bool floatFormat;
    GLint colourFormat, depthFormat;
  };
  for (Case c :
       {Case{FLOAT_TEXELS, GL_RGBA32F, GL_DEPTH_COMPONENT32F}, Case{BYTE_TEXELS, GL_RGBA8, GL_DEPTH_COMPONENT24}}) {
    RenderTarget target(64, 32, 2, c.floatFormat, true);
    for (int32_t i = 0; i < 2; ++i)
      EXPECT_EQ(levelParameter(target.colourTexture(i), GL_TEXTURE_INTERNAL_FORMAT), c.colourFormat);
    EXPECT_EQ(levelParameter(target.depthTexture, GL_TEXTURE_INTERNAL_FORMAT), c.depthFormat);
    EXPECT_EQ(textureParameter(target.colourTexture(0), GL_TEXTURE_WRAP_S), GL_MIRRORED_REPEAT);
    // With comparison off, a sampler reads the stored depth itself and not a pass or fail result.
    EXPECT_EQ(textureParameter(target.depthTexture, GL_TEXTURE_COMPARE_MODE), GL_NONE);
  }
  RenderTarget withoutDepth(64, 32, 1, FLOAT_TEXELS, false);
  EXPECT_EQ(withoutDepth.depthTexture, 0u);
}

TEST_F(RenderTargetTest, DepthOnlyTargetIsCompleteWithNoDrawBuffer) {
  RenderTarget target(64, 64, 0, FLOAT_TEXELS, true);
  EXPECT_NE(target.depthTexture, 0u);
  target.bindForDrawing();
  // Starts at -1 because GL_NONE is 0: a query that wrote nothing would otherwise pass.
  GLint drawBuffer = -1;
  glGetIntegerv(GL_DRAW_BUFFER0, &drawBuffer);
  EXPECT_EQ(drawBuffer, GL_NONE);
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  target.unbindAndRestore();
}

TEST_F(RenderTargetTest, ResizeToTheSameSizeIssuesNoGlCall) {
  RenderTarget target(128, 64, 2, FLOAT_TEXELS, true);
  uint32_t names[2] = {target.colourTexture(0), target.colourTexture(1)};

  // Table calls would crash through the emptied table; 1.1 calls are counted.
  void* saved[GL_ENTRY_COUNT];
  for (int i = 0; i < GL_ENTRY_COUNT; ++i) saved[i] = glEntryPoints[i];
  // The table stays empty only around the one resize, and the count is copied before the entries
  // return, so the check itself runs with a working table.
  for (int i = 0; i < GL_ENTRY_COUNT; ++i) glEntryPoints[i] = nullptr;
  glTextureCallCount = 0;
  target.resize(128, 64);
  int sameSizeCalls = glTextureCallCount;
  for (int i = 0; i < GL_ENTRY_COUNT; ++i) glEntryPoints[i] = saved[i];
  EXPECT_EQ(sameSizeCalls, 0);

  // The counterpart to the zero above: a real size change must raise the counter, which shows that
  // it does see this target's calls.
  glTextureCallCount = 0;
  target.resize(32, 16);
  EXPECT_GT(glTextureCallCount, 0);
  EXPECT_EQ(target.colourTexture(0), names[0]) << "names survive a resize, so edges stay valid";
  EXPECT_EQ(target.colourTexture(1), names[1]);
  for (uint32_t texture : {names[0], names[1], target.depthTexture}) {
    EXPECT_EQ(levelParameter(texture, GL_TEXTURE_WIDTH), 32);
    EXPECT_EQ(levelParameter(texture, GL_TEXTURE_HEIGHT), 16);
  }
  target.bindForDrawing();
  EXPECT_EQ(currentViewport().width, 32);
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  target.unbindAndRestore();
}

TEST_F(RenderTargetTest, AttachColourDrawsIntoTheOutsideTextureInstead) {
  RenderTarget target(16, 16, 2, FLOAT_TEXELS, false);
  uint32_t outside = makeFilledTexture(16, 16, 0, 0, 0, 0);
  target.bindForDrawing();
  // Cleared before the swap, while the target's own texture 1 is still attached; the later check
  // that it holds 0 depends on this order.
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  target.attachColour(1, outside);
  shaderPrograms.use(kSolidProgram);
  drawFullscreenTriangle();
  glUseProgram(0);
  target.unbindAndRestore();
  // Output 1's red lands in the outside texture, which was filled with 0, while output 0 still
  // reaches the target's own texture.
  EXPECT_FLOAT_EQ(readTexel(outside, 0, 5, 5).r, 1.0f);
  EXPECT_FLOAT_EQ(readTexel(target.colourTexture(1), 0, 5, 5).r, 0.0f);
  EXPECT_FLOAT_EQ(readTexel(target.colourTexture(0), 0, 5, 5).b, 0.75f);
  glDeleteTextures(1, &outside);
}

using RenderTargetDeathTest = RenderTargetTest;

TEST_F(RenderTargetDeathTest, IncompleteFramebufferEndsTheProcessWithAMessage) {
  // This style runs the test binary again for the child process, so the child sets up its own GL
  // context and doesn't inherit one through a fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  glErrorsExpected = true;
  // A size of 0 by 0 gives attachments without an area, which GL reports as incomplete. The
  // constructor must exit with code 1, and the text is matched against stderr.
  EXPECT_EXIT({ RenderTarget target(0, 0, 1, FLOAT_TEXELS, false); }, ::testing::ExitedWithCode(1), "incomplete");
  // 17 is one more than the limit of 16 that the message names.
  EXPECT_EXIT({ RenderTarget target(8, 8, 17, FLOAT_TEXELS, false); }, ::testing::ExitedWithCode(1),
              "16 colour textures");
}

}  // namespace
