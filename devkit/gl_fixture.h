// GlTest: a GoogleTest fixture with a real GL 4.3 compatibility context on
// Mesa llvmpipe (SDL offscreen, no display needed). The context is opened
// once per test process at 1280x720, the entry-point table is fetched, and a
// KHR_debug callback turns every GL error into a test failure.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gl/gl_entry_table.h"

class GlTest : public ::testing::Test {
 public:
  static void SetUpTestSuite();

 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  // RGBA8 pixels of the bound read framebuffer, rows bottom-up.
  static std::vector<uint8_t> readPixelsRgba8(int x, int y, int width, int height);
  // RGBA f32 pixels of the bound read framebuffer.
  static std::vector<float> readPixelsRgba32f(int x, int y, int width, int height);
  // Pixels of level `level` of a 2D texture as RGBA f32.
  static std::vector<float> readTextureRgba32f(uint32_t texture, int level, int* width = nullptr,
                                               int* height = nullptr);
};

// Opens the shared headless context if it is not open yet (for tools and
// tests that do not use the fixture).
void openHeadlessContext();

// When set, GL errors reported by the debug callback are counted instead of
// failing the test (for tests that provoke an error on purpose).
extern int glErrorsSeen;
extern bool glErrorsExpected;
