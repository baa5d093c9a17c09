// A look at the post chain: renders a small synthetic HDR scene (a checker
// floor, glowing spheres at three distances, a neon bar, a dusk sky) through
// the post programs in the post graph's order with visible settings, and
// writes one PNG per stage for a person to judge. As a test it checks that
// the whole chain runs without a GL error and that every stage is written
// (to POST_GALLERY_DIR, by default the test's build folder).
// Run: POST_GALLERY_DIR=/tmp/gallery post_program_tests --gtest_filter='*Gallery*'
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "tests/post_programs/post_pass.h"
#include "devkit/gl_fixture.h"
#include "shaders/uniform_locations.h"

namespace {

// Traces a scene on the CPU into linear RGBA pixels, then sends it through a chain of draws in
// which later stages sample what earlier ones rendered. The main picture runs from motion blur
// through depth of field and aberration to radial blur; that result feeds the blur pyramid, the
// glow, the streaks and the composite. Order matters: a stage's uniforms are set before its draw,
// and mip chains are generated once level 0 has been drawn. The PNGs come from read-back copies,
// so saving one does not change what the next stage samples.
constexpr int kW = 640, kH = 360;
const float kHalfTangent = std::tan(50.0f * 3.14159265f / 360.0f);

// fmax returns the other operand for a NaN, so a NaN becomes 0 here.
float saturate(float x) { return std::fmin(std::fmax(x, 0.0f), 1.0f); }

// The scene seen from (0, 1, 0) looking down -z: rgb radiance, view distance.
Pixels scene() {
  Pixels p(kW * kH * 4);
  struct Sphere {
    float x, y, z, r, light[3];
  } spheres[] = {{-1.2f, 0.6f, -2.0f, 0.25f, {30, 8, 2}},
                 {0.3f, 0.9f, -5.0f, 0.35f, {4, 12, 40}},
                 {2.5f, 1.6f, -14.0f, 0.6f, {25, 25, 18}},
                 {-3.0f, 2.2f, -18.0f, 0.4f, {40, 2, 30}}};
  for (int py = 0; py < kH; ++py)
    for (int px = 0; px < kW; ++px) {
      // Slope of the ray through the pixel's centre, row 0 at the bottom; multiplying before
      // dividing keeps the aspect ratio in floats. For px = 0: -0.9984 * 640 / 360 * 0.466, about
      // -0.83.
      float ax = ((px + 0.5f) / kW * 2 - 1) * kW / kH * kHalfTangent, ay = ((py + 0.5f) / kH * 2 - 1) * kHalfTangent;
      float len = std::sqrt(ax * ax + ay * ay + 1);
      float dx = ax / len, dy = ay / len, dz = -1 / len;
      float colour[3] = {0.02f + 0.05f * saturate(dy * 3), 0.03f + 0.08f * saturate(dy * 3), 0.06f + 0.2f * saturate(dy * 2)};
      float distance = 1000;
      if (dy < 0) {  // floor at y = 0
        // The eye is 1 above the floor and the ray has unit length, so t is the view distance: dy
        // = -0.5 gives 2.
        float t = -1.0f / dy;
        float fx = dx * t, fz = dz * t;
        // floor, not a plain cast, which would turn both -0.5 and 0.5 into 0 and make the squares
        // beside zero twice as wide.
        bool light = (static_cast<int>(std::floor(fx)) + static_cast<int>(std::floor(fz))) & 1;
        float shade = (light ? 0.35f : 0.04f) / (1 + 0.02f * t * t);
        colour[0] = colour[1] = colour[2] = shade;
        distance = t;
      }
      // A neon bar hanging at z = -6.
      float tb = 6.0f / -dz, bx = dx * tb, by = 1 + dy * tb;
      if (tb < distance && std::fabs(by - 1.8f) < 0.04f && std::fabs(bx + 0.5f) < 1.5f) {
        colour[0] = 2;
        colour[1] = 12;
        colour[2] = 10;
        distance = tb;
      }
      for (const Sphere& s : spheres) {
        float ox = -s.x, oy = 1 - s.y, oz = -s.z;
        // Ray-sphere quadratic for a unit direction, b being half the linear term; a negative h
        // means the ray misses.
        float b = ox * dx + oy * dy + oz * dz, c = ox * ox + oy * oy + oz * oz - s.r * s.r;
        float h = b * b - c;
        if (h < 0) continue;
        float t = -b - std::sqrt(h);
        if (t > 0 && t < distance) {
          distance = t;
          for (int k = 0; k < 3; ++k) colour[k] = s.light[k];
        }
      }
      float* out = &p[(py * kW + px) * 4];
      for (int k = 0; k < 3; ++k) out[k] = colour[k];
      out[3] = distance;
    }
  return p;
}

float encode(float x) {
  return x < 0.0031308f ? 12.92f * x : 1.055f * std::pow(std::fabs(x), 1 / 2.4f) - 0.055f;
}
// Filmic curve that keeps black at 0: 0.025 / 0.25 - 0.1 = 0.
float toneCurve(float x) {
  return (x * (0.15f * x + 0.16f * 0.4f) + 0.025f) / (x * (0.15f * x + 0.4f) + 0.25f) - 0.1f;
}

void writePng(const std::string& dir, const char* name, const Pixels& p, int w, int h, bool toneMap) {
  std::vector<unsigned char> bytes(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        // Pixels start at the bottom row and PNG at the top, so y = 0 reads row h - 1; alpha is
        // dropped.
        float v = p[((h - 1 - y) * w + x) * 4 + c];
        // Dividing by the curve at 8 makes radiance 8 white; brighter values exceed 1 and are
        // clipped by saturate.
        if (toneMap) v = encode(toneCurve(std::fmax(v, 0.0f)) / toneCurve(8.0f));
        bytes[(y * w + x) * 3 + c] = static_cast<unsigned char>(std::lround(saturate(v) * 255));
      }
  std::string path = dir + "/" + name + ".png";
  EXPECT_NE(stbi_write_png(path.c_str(), w, h, 3, bytes.data(), w * 3), 0) << "cannot write " << path;
}

class PostGalleryTest : public GlTest {};

TEST_F(PostGalleryTest, Gallery) {
  const char* dirValue = std::getenv("POST_GALLERY_DIR");
  std::string dir = dirValue ? dirValue : POST_GALLERY_DEFAULT_DIR;
  Pixels frame = scene();
  writePng(dir, "0_scene", frame, kW, kH, true);
  GLuint input = makeTexture(kW, kH, frame);
  // Leaves the program current, which drawPass requires, with the texel size of a full-resolution
  // pass; smaller passes set their own.
  auto program = [](const char* file) {
    GLuint p = postProgram(file);
    glUseProgram(p);
    glUniform2f(LOCATION_TEXEL_SIZE, 1.0f / kW, 1.0f / kH);
    return p;
  };

  // Camera motion blur: the camera turned a little since the last frame.
  GLuint motion = program("motion_blur.frag.glsl");
  setUniform(motion, 1, 0, 1, 0);
  setUniform(motion, 2, 0, 0, -1);
  setUniform(motion, 3, 0, 1, 0);
  setUniform(motion, 10, 50.0f);
  setUniform(motion, 11, 0.05f, 1, 0);
  setUniform(motion, 12, 0.03f, 0.01f, -1);
  setUniform(motion, 13, 0, 1, 0);
  PassTarget blurred(kW, kH);
  drawPass(blurred, {{0, input}, {1, input}});
  writePng(dir, "1_motion_blur", blurred.read(), kW, kH, true);

  // Depth of field focused on the blue sphere, 5 units away.
  GLuint first = program("bokeh_first.frag.glsl");
  setUniform(first, 9, 4.0f);
  setUniform(first, 10, 5.0f);
  setUniform(first, 11, 14.0f);
  setUniform(first, 12, 2.0f);
  PassTarget bokehFirst(kW, kH, 2);
  drawPass(bokehFirst, {{0, blurred.textures[0]}});
  GLuint second = program("bokeh_second_overlay.frag.glsl");
  setUniform(second, 11, 14.0f);
  setUniform(second, 12, 2.0f);
  // The scene has no particles, so the overlay pass gets a black layer.
  GLuint black = makeFlatTexture(kW, kH, {0, 0, 0, 0});
  PassTarget dof(kW, kH);
  drawPass(dof, {{0, bokehFirst.textures[0]}, {1, bokehFirst.textures[1]}, {2, black}});
  writePng(dir, "2_depth_of_field", dof.read(), kW, kH, true);

  GLuint aberration = program("chromatic_aberration.frag.glsl");
  setUniform(aberration, 1, 4.0f);
  PassTarget aberrated(kW, kH);
  drawPass(aberrated, {{0, dof.textures[0]}, {1, dof.textures[0]}});
  writePng(dir, "3_aberration", aberrated.read(), kW, kH, true);
  glBindTexture(GL_TEXTURE_2D, aberrated.textures[0]);
  // Builds the smaller levels from level 0 as it stands, so it must follow the draw and precede
  // the pass that samples them.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);

  GLuint radial = program("radial_blur.frag.glsl");
  setUniform(radial, 3, 4.0f);
  PassTarget lens(kW, kH);
  drawPass(lens, {{0, aberrated.textures[0]}});
  writePng(dir, "4_radial_blur", lens.read(), kW, kH, true);
  glBindTexture(GL_TEXTURE_2D, lens.textures[0]);
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);

  // The blur pyramid, as its node runs it: eight levels, two passes each.
  GLuint pyramidProgram = program("blur_pyramid.frag.glsl");
  GLuint pyramid[2];  // scratch, own
  for (GLuint& t : pyramid) {
    // Allocates the full mip chain, since a level can be rendered to only once it exists.
    t = makeTexture(kW, kH, Pixels(kW * kH * 4, 0.0f), true);
  }
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  int w = kW, h = kH;
  for (int level = 0; level < 8; ++level) {
    setUniformInt(pyramidProgram, 750, level);
    setUniform(pyramidProgram, LOCATION_TEXEL_SIZE, 1.0f / w, 1.0f / h);
    for (int pass = 0; pass < 2; ++pass) {
      setUniformInt(pyramidProgram, 751, pass);
      // Pass 0 writes the scratch texture and pass 1 the result, so neither samples the texture it
      // renders to, which GL leaves undefined. From level 1 on, pass 0 reads the pyramid built so
      // far.
      GLuint destination = pyramid[pass], source = pass == 0 ? (level == 0 ? lens.textures[0] : pyramid[1]) : pyramid[0];
      glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, destination, level);
      glViewport(0, 0, w, h);
      glBindTexture(GL_TEXTURE_2D, source);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 3);
    }
    // Rounds down as GL sizes its mip levels, so the viewport fits the attached level: 640 x 360
    // first, 80 x 45 at level 3, 5 x 2 at level 7.
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  for (int level : {0, 3}) {
    int lw = 0, lh = 0;
    Pixels p = readTextureRgba32f(pyramid[1], level, &lw, &lh);
    writePng(dir, level == 0 ? "5_pyramid_level0" : "5_pyramid_level3", p, lw, lh, true);
  }

  // The feedback glow after a second of frames.
  GLuint glow = program("feedback_glow.frag.glsl");
  setUniform(glow, 800, 1.0f / 30.0f);
  PassTarget state[2] = {PassTarget(kW, kH), PassTarget(kW, kH)};
  for (int f = 0; f < 60; ++f) {
    drawPass(state[(f + 1) % 2], {{0, lens.textures[0]}, {1, pyramid[1]}, {31, state[f % 2].textures[0]}});
  }
  // The last frame, f = 59, writes state[60 % 2], hence state[0]; an odd frame count would end in
  // state[1].
  PassTarget& glowState = state[0];
  Pixels glowPixels = glowState.read();
  // Brightens only the copy for the PNG; the later passes sample the texture unscaled.
  for (float& v : glowPixels) v *= 4;
  writePng(dir, "6_glow_state_x4", glowPixels, kW, kH, false);

  // Streaks at a quarter of the resolution.
  GLuint streakProgram = program("streaks.frag.glsl");
  // Replaces the full-size value: 4 / 640 is one texel of the 160-wide target.
  setUniform(streakProgram, LOCATION_TEXEL_SIZE, 4.0f / kW, 4.0f / kH);
  PassTarget streaks(kW / 4, kH / 4);
  drawPass(streaks, {{0, glowState.textures[0]}, {1, lens.textures[0]}, {2, pyramid[1]}});
  writePng(dir, "7_streaks", streaks.read(), kW / 4, kH / 4, true);

  // The final composite with a visible grade.
  GLuint composite = program("final_composite.frag.glsl");
  setUniform(composite, 809, 0.6f);
  setUniform(composite, 811, 0.15f);
  setUniform(composite, 964, 0.4f);
  setUniform(composite, 807, 0.8f);
  setUniform(composite, 808, 0.35f);
  setUniform(composite, 810, 0.5f);
  setUniformInt(composite, LOCATION_FRAME_INDEX, 12);
  PassTarget screen(kW, kH);
  drawPass(screen, {{0, streaks.textures[0]}, {1, lens.textures[0]}, {2, glowState.textures[0]},
                    {3, pyramid[1]}, {4, input}});
  // No tone curve here: the picture shows the composite's output as it is, clamped to 0..1.
  writePng(dir, "8_final", screen.read(), kW, kH, false);

  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(2, pyramid);
  deleteTexture(black);
  deleteTexture(input);
}

}  // namespace

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
