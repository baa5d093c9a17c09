// The particle programs: 4 seeds the state in its box and lets it drift,
// 5 puts particles on its distance field, and the sprite programs particle_sprites and particle_sprites_soft
// light the pixel where a particle projects, drop black particles and
// particles behind the scene (unless inside the exempt rectangle), and
// drop particles that jump across the screen; program particle_sprites's sprites grow
// with the depth-of-field circle.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "shaders/program_ids.h"
#include "shaders/uniform_locations.h"
#include "tests/shaders/pass_harness.h"
#include "devkit/gl_fixture.h"

namespace {

constexpr int kState = 256;

struct State {
  GLuint position, velocity, colour;
};

// A state with every particle black at the origin, except those given.
struct Particle {
  int index;
  float position[3];
  float velocity[3];
  float colour[3];
};

State makeState(const std::vector<Particle>& particles) {
  std::vector<float> p(kState * kState * 4, 0.0f), v = p, c = p;
  for (const Particle& q : particles)
    for (int i = 0; i < 3; ++i) {
      p[q.index * 4 + i] = q.position[i];
      v[q.index * 4 + i] = q.velocity[i];
      c[q.index * 4 + i] = q.colour[i];
    }
  return {makeTexture(kState, kState, p.data()), makeTexture(kState, kState, v.data()),
          makeTexture(kState, kState, c.data())};
}

void bindUnit(int unit, GLuint texture) {
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, texture);
  glActiveTexture(GL_TEXTURE0);
}

// Perspective projection, column-major, as gluPerspective builds it.
void perspective(float fovDegrees, float aspect, float nearZ, float farZ, float m[16]) {
  const float f = 1.0f / std::tan(fovDegrees * 3.14159265f / 360.0f);
  for (int i = 0; i < 16; ++i) m[i] = 0.0f;
  m[0] = f / aspect;
  m[5] = f;
  m[10] = (farZ + nearZ) / (nearZ - farZ);
  m[11] = -1.0f;
  m[14] = 2.0f * farZ * nearZ / (nearZ - farZ);
}

struct SpriteSettings {
  float sceneDistance = 1000.0f;
  float aperture = 0.0f;
  float maxRadius = 1.0f;
  float exempt = 0.0f;
  float previousDirection[3] = {0.0f, 0.0f, -1.0f};
};

// Draws the sprites of `program` as the particle node does: 65536 points,
// additive, camera at the origin looking down -z, on a 64 x 64 target.
std::vector<float> drawSprites(int program, const State& state, const SpriteSettings& s) {
  const int size = 64;
  FloatTarget target = makeTarget(size, size, 2);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  std::vector<float> scene(size * size * 4, s.sceneDistance);
  const GLuint sceneTexture = makeTexture(size, size, scene.data());
  buildTableProgram(program);
  float projection[16];
  perspective(60.0f, 1.0f, 0.01f, 1000.0f, projection);
  glUniformMatrix4fv(4, 1, GL_FALSE, projection);
  setVec3(1, 0, 0, 0);
  setVec3(2, 0, 0, -1);
  setVec3(3, 0, 1, 0);
  setVec3(11, 0, 0, 0);
  setVec3(12, s.previousDirection[0], s.previousDirection[1], s.previousDirection[2]);
  setVec3(13, 0, 1, 0);
  setVec2(LOCATION_TEXEL_SIZE, 1.0f / size, 1.0f / size);
  if (program == PROGRAM_PARTICLE_SPRITES) {
    setFloat(10, 60.0f);
    setFloat(809, s.aperture);
    setFloat(810, 2.5f);
  }
  setFloat(811, s.maxRadius);
  setFloat(902, s.exempt);
  setVec2(996, 28.0f, 28.0f);
  setVec2(995, 36.0f, 36.0f);
  bindUnit(0, state.position);
  bindUnit(1, state.velocity);
  bindUnit(2, state.colour);
  bindUnit(3, sceneTexture);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glEnable(GL_BLEND);
  glDrawArrays(GL_POINTS, 0, kState * kState);
  glDisable(GL_BLEND);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return readTarget(target);
}

struct LightStats {
  double total = 0.0;
  int litPixels = 0;
  float centre = 0.0f;
};

LightStats measure(const std::vector<float>& image) {
  LightStats s;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const float r = pixelAt(image, 64, x, y)[0];
      s.total += r;
      if (r > 1e-4f) ++s.litPixels;
    }
  s.centre = std::max(std::max(pixelAt(image, 64, 31, 31)[0], pixelAt(image, 64, 32, 32)[0]),
                      std::max(pixelAt(image, 64, 31, 32)[0], pixelAt(image, 64, 32, 31)[0]));
  return s;
}

}  // namespace

using ParticlePrograms = GlTest;

TEST_F(ParticlePrograms, SpritesLightWhereParticlesProjectAndDropWhatTheyMust) {
  // One white particle straight ahead at distance 5, projecting to the centre.
  const State white = makeState({{7, {0, 0, -5}, {0, 0, 0}, {1, 1, 1}}});
  const State black = makeState({{7, {0, 0, -5}, {0, 0, 0}, {0.005f, 0.005f, 0}}});
  for (int program : {PROGRAM_PARTICLE_SPRITES, PROGRAM_PARTICLE_SPRITES_SOFT}) {
    SCOPED_TRACE("program " + std::to_string(program));
    SpriteSettings plain;
    const LightStats seen = measure(drawSprites(program, white, plain));
    EXPECT_GT(seen.centre, 0.01f);
    EXPECT_LT(seen.litPixels, 40);  // a small sprite, nothing else lit

    EXPECT_EQ(measure(drawSprites(program, black, plain)).total, 0.0);

    SpriteSettings hidden;
    hidden.sceneDistance = 2.0f;  // the scene is nearer than the particle
    EXPECT_EQ(measure(drawSprites(program, white, hidden)).total, 0.0);
    hidden.exempt = 1.0f;  // but the centre lies in the exempt rectangle
    EXPECT_NEAR(measure(drawSprites(program, white, hidden)).total, seen.total, 1e-3 * seen.total);

    SpriteSettings cut;
    cut.previousDirection[0] = 1.0f;  // last frame looked the other way
    cut.previousDirection[2] = 0.0f;
    EXPECT_EQ(measure(drawSprites(program, white, cut)).total, 0.0);
  }
}

TEST_F(ParticlePrograms, DepthOfFieldWidensProgramOneSpritesAndKeepsTheirEnergy) {
  const State white = makeState({{0, {0, 0, -5}, {0, 0, 0}, {1, 1, 1}}});
  SpriteSettings sharp;
  sharp.maxRadius = 8.0f;
  SpriteSettings blurred = sharp;
  // |(5 - 2.5) / 2.5 x A| x 720 / 64 = 4 pixels.
  blurred.aperture = 4.0f / 11.25f;
  const LightStats a = measure(drawSprites(PROGRAM_PARTICLE_SPRITES, white, sharp));
  const LightStats b = measure(drawSprites(PROGRAM_PARTICLE_SPRITES, white, blurred));
  EXPECT_LE(a.litPixels, 12);
  // A hexagon of inner radius 4 covers about 2 sqrt(3) 16 = 55 pixels.
  EXPECT_GT(b.litPixels, 40);
  EXPECT_LT(b.litPixels, 75);
  EXPECT_NEAR(b.total / a.total, 1.0, 0.3);
}

TEST_F(ParticlePrograms, SeedingFillsTheBoxAndDriftFollowsVelocity) {
  FloatTarget target = makeTarget(kState, kState, 3);
  const State empty = makeState({{0, {0, 20, 0}, {0.5f, 0, 0}, {1, 1, 1}}});
  buildTableProgram(PROGRAM_PARTICLE_SEED);
  setFloat(0, 12.5f);
  setFloat(200, 1.0f);
  bindUnit(0, empty.position);
  bindUnit(1, empty.velocity);
  drawFullScreenTriangle();
  const std::vector<float> p = readTarget(target, 0), v = readTarget(target, 1), c = readTarget(target, 2);
  double mean[3] = {}, spread = 0.0;
  for (int i = 0; i < kState * kState; ++i) {
    const float* q = &p[i * 4];
    ASSERT_GE(q[0], -10.0f);
    ASSERT_LE(q[0], 10.0f);
    ASSERT_GE(q[1], 10.0f);
    ASSERT_LE(q[1], 30.0f);
    ASSERT_GE(q[2], -10.0f);
    ASSERT_LE(q[2], 10.0f);
    ASSERT_EQ(q[3], 1.0f);
    ASSERT_LT(std::fabs(v[i * 4]) + std::fabs(v[i * 4 + 1]) + std::fabs(v[i * 4 + 2]), 0.01f);
    ASSERT_GT(c[i * 4] + c[i * 4 + 1] + c[i * 4 + 2], 0.01f);  // every particle visible
    for (int k = 0; k < 3; ++k) mean[k] += q[k];
    spread += (q[0] - 0) * (q[0] - 0);
  }
  const double n = kState * kState;
  EXPECT_NEAR(mean[0] / n, 0.0, 0.1);
  EXPECT_NEAR(mean[1] / n, 20.0, 0.1);
  EXPECT_NEAR(mean[2] / n, 0.0, 0.1);
  EXPECT_NEAR(std::sqrt(spread / n), 20.0 / std::sqrt(12.0), 0.1);  // uniform over the box

  // A step without reset: the particle at the box centre moves by its
  // velocity times the beats since the last step.
  setFloat(200, 0.0f);
  setFloat(201, 2.0f);
  bindUnit(0, empty.position);  // read-back left unit 0 empty
  bindUnit(1, empty.velocity);
  drawFullScreenTriangle();
  const std::vector<float> moved = readTarget(target, 0);
  EXPECT_NEAR(moved[0], 1.0f, 1e-5f);
  EXPECT_NEAR(moved[1], 20.0f, 1e-5f);
  EXPECT_NEAR(moved[2], 0.0f, 1e-5f);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST_F(ParticlePrograms, FieldProgramPlacesParticlesOnItsSurface) {
  FloatTarget target = makeTarget(kState, kState, 3);
  buildTableProgram(PROGRAM_PARTICLE_FIELD);
  const float centre[3] = {0, 0, -12};  // camera at the origin looking down -z, 12 ahead
  setVec3(1, 0, 0, 0);
  setVec3(2, 0, 0, -1);
  // The vertex stream: four corners in the four quadrants, as a strip.
  const float corners[] = {-0.3f, -2, 0, 1, 5, -1, 0, 1, -1, 0.7f, 0, 1, 2, 2, 0, 1};
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(0);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableVertexAttribArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  const std::vector<float> p = readTarget(target, 0), v = readTarget(target, 1), c = readTarget(target, 2);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const float radius = 4.0f, ripple = 0.35f;
  double worst = 0.0;
  for (int i = 0; i < kState * kState; i += 17) {
    const float q[3] = {p[i * 4] - centre[0], p[i * 4 + 1] - centre[1], p[i * 4 + 2] - centre[2]};
    const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    const float w = 3.0f / radius;
    const float f = len - radius * (1 + ripple * 0.25f * std::sin(q[0] * w) * std::sin(q[1] * w) * std::sin(q[2] * w));
    worst = std::max(worst, static_cast<double>(std::fabs(f)));
    const float speed = std::sqrt(v[i * 4] * v[i * 4] + v[i * 4 + 1] * v[i * 4 + 1] + v[i * 4 + 2] * v[i * 4 + 2]);
    ASSERT_NEAR(speed, 0.2f, 1e-4f);
    ASSERT_EQ(c[i * 4 + 3], 1.0f);
  }
  EXPECT_LT(worst, 1e-3);
}
