// The tools' GL watch on a real context of their own (no test fixture, whose
// callback would take the place of the tools' one): a clean run passes, and
// a GL error, or a program that failed to build, makes the run fail with a
// line that names them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "devkit/frame_capture.h"
#include "gl/gl_entry_table.h"
#include "seam/window.h"
#include "shaders/shader_build_checks.h"

namespace {

TEST(GlWatch, AGlErrorOrAFailedBuildFailsTheToolsRun) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  platformOpenDisplay(64, 64);
  fetchGlEntryPoints(platformGetProcAddress);
  watchGlErrors();
  EXPECT_TRUE(shaderBuildChecks);

  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  EXPECT_TRUE(noGlTroubleSeen("tool"));

  testing::internal::CaptureStderr();
  glEnable(0x1234);  // not a capability: GL_INVALID_ENUM
  const bool clean = noGlTroubleSeen("tool");
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(clean);
  EXPECT_NE(said.find("GL error"), std::string::npos) << said;
  EXPECT_NE(said.find("tool: 1 GL errors and 0 failed shader builds"), std::string::npos) << said;

  glDebugErrors = 0;
  ++shaderBuildFailures;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(noGlTroubleSeen("tool"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("0 GL errors and 1 failed shader builds"), std::string::npos);
  shaderBuildFailures = 0;
}

}  // namespace
