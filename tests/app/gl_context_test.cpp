// The headless context the tests and tools run on.
#include "devkit/gl_fixture.h"

// Checks the fixture's context through plain GL queries, then through one clear whose colour is
// read back.
TEST_F(GlTest, ContextIsAtLeast43Compatibility) {
  GLint major = 0, minor = 0, profile = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  // Version 4.3 gives 43 and 4.6 gives 46.
  EXPECT_GE(major * 10 + minor, 43);
  EXPECT_TRUE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT);
}

TEST_F(GlTest, ClearAndReadBackTheDefaultFramebuffer) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, 1280, 720);
  glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  auto pixel = readPixelsRgba8(640, 360, 1, 1);
  EXPECT_EQ(pixel[0], 255);
  // 0.5 * 255 is 127.5, so 127 and 128 both pass.
  EXPECT_NEAR(pixel[1], 128, 1);
  EXPECT_EQ(pixel[2], 0);
}
