// Program blur_pyramid (one pass of the pyramid): each pass reads the level the node expects
// (the level above for the horizontal pass, never below 0) and blurs with a
// Gaussian of 1.2 texels at level 0 and 2.4 texels on every smaller level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/post_programs/post_pass.h"
#include "devkit/gl_fixture.h"
#include "shaders/uniform_locations.h"

namespace {

constexpr int kSize = 64;

// A 64 x 64 texture with levels 0 to 2, each filled with `base` except a
// bright line: level `lineLevel` holds value 1 on its column (vertical line)
// or row (horizontal line) `line`, and, for a line on level 0 read from
// level 1, on `line + 1` as well, so that the half-way sample sees all of it.
GLuint lineTexture(int lineLevel, bool column, int line, int width) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  for (int level = 0; level <= 6; ++level) {
    int size = kSize >> level;
    Pixels p(static_cast<size_t>(size) * size * 4, 0.0f);
    if (level == lineLevel)
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          int along = column ? x : y;
          if (along >= line && along < line + width)
            for (int c = 0; c < 3; ++c) p[(y * size + x) * 4 + c] = 1.0f;
        }
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA32F, size, size, 0, GL_RGBA, GL_FLOAT, p.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

struct SigmaCase {
  const char* what;
  int level;       // location 750
  int direction;   // location 751
  int lineLevel;   // the source level that holds the line
  int lineWidth;   // 2 where a level-0 line is read half-way between texels
  float sigma;     // expected, in texels of the level written
};

class BlurPyramidTest : public GlTest {};

TEST_F(BlurPyramidTest, SigmaAndSourceLevelPerPass) {
  const SigmaCase cases[] = {
      {"level 0, horizontal: reads level 0 (never level -1)", 0, 0, 0, 1, 1.2f},
      {"level 0, vertical: reads level 0", 0, 1, 0, 1, 1.2f},
      {"level 1, horizontal: reads level 0", 1, 0, 0, 2, 2.4f},
      {"level 1, vertical: reads level 1", 1, 1, 1, 1, 2.4f},
      {"level 3, horizontal: reads level 2", 3, 0, 2, 1, 2.4f},
  };
  GLuint program = postProgram("blur_pyramid.frag.glsl");
  ASSERT_NE(program, 0u);
  for (const SigmaCase& c : cases) {
    SCOPED_TRACE(c.what);
    int size = kSize >> c.level;
    bool column = c.direction == 0;
    // The line sits at the middle of the level written, in source texels.
    int lineScale = 1 << (c.level - c.lineLevel);
    int centre = size / 2;
    GLuint source = lineTexture(c.lineLevel, column, centre * lineScale, c.lineWidth);
    PassTarget target(size, size);
    setUniformInt(program, 750, c.level);
    setUniformInt(program, 751, c.direction);
    setUniform(program, LOCATION_TEXEL_SIZE, 1.0f / size, 1.0f / size);
    drawPass(target, {{0, source}});
    Pixels out = target.read();
    // The blurred profile across the line, normalised to its peak.
    float peak = at(out, size, centre, centre, 0);
    ASSERT_GT(peak, 0.05f);
    int reach = std::min(4, centre - 1);
    for (int d = -reach; d <= reach; ++d) {
      int x = column ? centre + d : centre;
      int y = column ? centre : centre + d;
      float expected = std::exp(-d * d / (2 * c.sigma * c.sigma));
      EXPECT_NEAR(at(out, size, x, y, 0) / peak, expected, 2e-3f) << "offset " << d;
      // Nothing spreads along the line's own direction.
      int px = column ? centre + d : centre + 3;
      int py = column ? centre + 3 : centre + d;
      EXPECT_NEAR(at(out, size, px, py, 0), at(out, size, x, y, 0), 1e-5f);
    }
    EXPECT_EQ(at(out, size, centre, centre, 3), 0.0f);
    deleteTexture(source);
  }
}

}  // namespace
