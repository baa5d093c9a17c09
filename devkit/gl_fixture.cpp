// The headless GL fixture.
#include "devkit/gl_fixture.h"

#include <cstdio>
#include <cstdlib>

#include "seam/window.h"

// Counts expected errors as well, from 0 again at the start of each GlTest test.
int glErrorsSeen = 0;
bool glErrorsExpected = false;

namespace {
// Set as the last step of openHeadlessContext, which makes its later calls return at once.
bool opened = false;

void APIENTRY onDebugMessage(GLenum, GLenum type, GLuint, GLenum severity, GLsizei, const GLchar* message,
                             const void*) {
  if (type != GL_DEBUG_TYPE_ERROR) return;
  (void)severity;
  ++glErrorsSeen;
  if (!glErrorsExpected) ADD_FAILURE() << "GL error: " << message;
}
}  // namespace

void openHeadlessContext() {
  if (opened) return;
  // The final 0 keeps a driver already chosen in the environment. It has to be set before the
  // display opens, when SDL picks its video driver.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  platformOpenDisplay(1280, 720);
  // Has to come before the two debug calls below, which go through the fetched table; glEnable is
  // GL 1.1 and does not.
  fetchGlEntryPoints(platformGetProcAddress);
  glEnable(GL_DEBUG_OUTPUT);
  // Makes the callback run inside the GL call at fault, so the failure lands in the test that made
  // the call.
  glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  glDebugMessageCallbackARB(onDebugMessage, nullptr);
  glDebugMessageControlARB(GL_DONT_CARE, GL_DEBUG_TYPE_OTHER, GL_DONT_CARE, 0, nullptr, GL_FALSE);
  opened = true;
}

void GlTest::SetUpTestSuite() { openHeadlessContext(); }

void GlTest::SetUp() {
  // Repeated here for suites whose own SetUpTestSuite hides the one of this class.
  openHeadlessContext();
  glErrorsSeen = 0;
  glErrorsExpected = false;
}

void GlTest::TearDown() {
  // Lets the test's outstanding GL work finish while its own error setting still holds.
  glFinish();
  glErrorsExpected = false;
}

std::vector<uint8_t> GlTest::readPixelsRgba8(int x, int y, int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

std::vector<float> GlTest::readPixelsRgba32f(int x, int y, int width, int height) {
  std::vector<float> pixels(static_cast<size_t>(width) * height * 4);
  // A pixel takes 16 bytes, a multiple of every pack alignment GL allows, so rows have no padding
  // and the alignment need not be set.
  glReadPixels(x, y, width, height, GL_RGBA, GL_FLOAT, pixels.data());
  return pixels;
}

std::vector<float> GlTest::readTextureRgba32f(uint32_t texture, int level, int* width, int* height) {
  GLint w = 0, h = 0, previous = 0;
  // Remembers the 2D texture of the active unit so that a read in the middle of a test does not
  // change what it draws with.
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
  std::vector<float> pixels(static_cast<size_t>(w) * h * 4);
  glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_FLOAT, pixels.data());
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  if (width) *width = w;
  if (height) *height = h;
  return pixels;
}
