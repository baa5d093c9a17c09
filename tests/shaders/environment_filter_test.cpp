// Program environment_filter, the environment map filter, over small cube maps: the face
// centre looks along the face direction and every pixel along its own
// direction (cube-face orientations of the environment maps); roughness 0
// and 0.1 read level 0, roughness 1 reads near level 4.8, the wide kernel
// reads level 0.1; a source that is not a number gives black.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "shaders/program_ids.h"
#include "shaders/uniform_locations.h"
#include "tests/shaders/pass_harness.h"
#include "devkit/gl_fixture.h"

namespace {

struct Face {
  GLenum target;
  float forward[3];
  float up[3];
};

// The capture and filter orientation of the six faces.
const Face kFaces[6] = {
    {GL_TEXTURE_CUBE_MAP_POSITIVE_X, {1, 0, 0}, {0, -1, 0}},  {GL_TEXTURE_CUBE_MAP_NEGATIVE_X, {-1, 0, 0}, {0, -1, 0}},
    {GL_TEXTURE_CUBE_MAP_POSITIVE_Y, {0, 1, 0}, {0, 0, 1}},   {GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, {0, -1, 0}, {0, 0, -1}},
    {GL_TEXTURE_CUBE_MAP_POSITIVE_Z, {0, 0, 1}, {0, -1, 0}},  {GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, {0, 0, -1}, {0, -1, 0}},
};

// The GL direction of texel (s, t) in 0..1 of a cube face.
void texelDirection(int face, float s, float t, float out[3]) {
  const float a = 2 * s - 1, b = 2 * t - 1;
  const float dirs[6][3] = {{1, -b, -a}, {-1, -b, a}, {a, 1, b}, {a, -1, -b}, {a, -b, 1}, {-a, -b, -1}};
  const float len = std::sqrt(dirs[face][0] * dirs[face][0] + dirs[face][1] * dirs[face][1] + dirs[face][2] * dirs[face][2]);
  for (int i = 0; i < 3; ++i) out[i] = dirs[face][i] / len;
}

// A mipmapped RGBA32F cube map; `texel(level, face, s, t, rgba)` fills it.
template <typename F>
GLuint makeCube(int size, F texel) {
  GLuint cube = 0;
  glGenTextures(1, &cube);
  glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
  int levels = 0;
  for (int s = size; s >= 1; s /= 2) ++levels;
  for (int level = 0; level < levels; ++level) {
    const int n = size >> level;
    for (int face = 0; face < 6; ++face) {
      std::vector<float> data(static_cast<size_t>(n) * n * 4);
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) texel(level, face, (x + 0.5f) / n, (y + 0.5f) / n, &data[(y * n + x) * 4]);
      glTexImage2D(kFaces[face].target, level, GL_RGBA32F, n, n, 0, GL_RGBA, GL_FLOAT, data.data());
    }
  }
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  return cube;
}

// One face of one level, as the environment map's filter draws it.
std::vector<float> filterFace(GLuint source, int size, int face, float roughness, float factor, bool wide) {
  FloatTarget target = makeTarget(size, size);
  buildTableProgram(PROGRAM_ENVIRONMENT_FILTER);
  setVec2(LOCATION_TEXEL_SIZE, 1.0f / size, 1.0f / size);
  setFloat(0, roughness);
  setVec3(2, kFaces[face].forward[0], kFaces[face].forward[1], kFaces[face].forward[2]);
  setVec3(3, kFaces[face].up[0], kFaces[face].up[1], kFaces[face].up[2]);
  setFloat(10, factor);
  setFloat(20, wide ? 1.0f : 0.0f);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_CUBE_MAP, source);
  drawFullScreenTriangle();
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return readTarget(target);
}

}  // namespace

using EnvironmentFilter = GlTest;

TEST_F(EnvironmentFilter, EveryPixelLooksAlongItsOwnDirection) {
  // Source texels hold their own direction; the wide kernel's narrow cone
  // (0.05 radians) returns the direction each pixel looks along.
  const GLuint source = makeCube(32, [](int, int face, float s, float t, float* rgba) {
    texelDirection(face, s, t, rgba);
    rgba[3] = 1.0f;
  });
  const int size = 8;
  for (int face = 0; face < 6; ++face) {
    SCOPED_TRACE("face " + std::to_string(face));
    const std::vector<float> out = filterFace(source, size, face, 0.1f, 1.0f, true);
    const Face& f = kFaces[face];
    const float right[3] = {f.forward[1] * f.up[2] - f.forward[2] * f.up[1], f.forward[2] * f.up[0] - f.forward[0] * f.up[2],
                            f.forward[0] * f.up[1] - f.forward[1] * f.up[0]};
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const float dx = (x + 0.5f - 0.5f * size) / size, dy = (y + 0.5f - 0.5f * size) / size;
        float d[3], len = 0;
        for (int i = 0; i < 3; ++i) d[i] = right[i] * dx + f.up[i] * dy + f.forward[i] * 0.5f, len += d[i] * d[i];
        const float* p = pixelAt(out, size, x, y);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], d[i] / std::sqrt(len), 0.03f) << x << "," << y << " axis " << i;
        EXPECT_EQ(p[3], 1.0f);
      }
  }
}

TEST_F(EnvironmentFilter, FaceCentreMapsToTheFaceDirection) {
  // Faces of distinct colours: the middle of a filtered face at low
  // roughness shows its own face's colour.
  const float colours[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
  const GLuint source = makeCube(16, [&](int, int face, float, float, float* rgba) {
    for (int i = 0; i < 3; ++i) rgba[i] = colours[face][i];
    rgba[3] = 1.0f;
  });
  for (int face = 0; face < 6; ++face) {
    const std::vector<float> out = filterFace(source, 4, face, 0.1f, 1.0f, true);
    for (int x : {1, 2})
      for (int y : {1, 2})
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(pixelAt(out, 4, x, y)[i], colours[face][i], 1e-4f) << "face " << face;
  }
}

TEST_F(EnvironmentFilter, RoughnessChoosesTheSourceLevel) {
  // Level 0 red, every smaller level green: the level read shows as the mix.
  const GLuint source = makeCube(64, [](int level, int, float, float, float* rgba) {
    rgba[0] = level == 0 ? 1.0f : 0.0f;
    rgba[1] = level == 0 ? 0.0f : 1.0f;
    rgba[2] = 0.0f;
    rgba[3] = 1.0f;
  });
  const struct {
    float roughness;
    bool wide;
    float red;  // share of level 0
  } cases[] = {
      {0.0f, false, 1.0f},   // clamped to 0.1: level 0
      {0.1f, false, 1.0f},
      {1.0f, false, 0.0f},   // level 5 x 0.8991^0.4, just under 4.8
      {0.5f, true, 0.9f},    // wide kernel: level 0.1 at any roughness
      {0.9f, true, 0.9f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("roughness " + std::to_string(c.roughness) + (c.wide ? " wide" : " glossy"));
    const std::vector<float> out = filterFace(source, 4, 5, c.roughness, 0.01f, c.wide);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        EXPECT_NEAR(pixelAt(out, 4, x, y)[0], c.red, 1e-3f);
        EXPECT_NEAR(pixelAt(out, 4, x, y)[1], 1.0f - c.red, 1e-3f);
      }
  }
}

TEST_F(EnvironmentFilter, NotANumberGivesBlack) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const GLuint source = makeCube(8, [&](int, int, float, float, float* rgba) {
    rgba[0] = nan, rgba[1] = 0.5f, rgba[2] = 0.5f, rgba[3] = 1.0f;
  });
  const std::vector<float> out = filterFace(source, 4, 0, 0.3f, 0.01f, false);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pixelAt(out, 4, 1, 1)[i], i == 3 ? 1.0f : 0.0f);
}
