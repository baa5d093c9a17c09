// Test harness for the post and lighting programs (see post_pass.h).
#include "tests/post_programs/post_pass.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "devkit/gl_program.h"

// Builds fragment programs on first use and supplies the textures, targets and draw call to run
// them. A caller gets a program, sets uniforms, which also makes it current, then calls drawPass
// and reads the target. The cache is keyed by file name and lasts for the process, so uniforms set
// by one test are still there in the next. A failed build is not cached, so the next request tries
// and reports again. The helpers share the global GL bindings and put back unit 0 and the default
// framebuffer after a draw.
GLuint postProgram(const char* fragmentFile) {
  static std::map<std::string, GLuint> built;
  auto found = built.find(fragmentFile);
  if (found != built.end()) return found->second;
  // The shared full-screen triangle, variant A, as the program table pairs it.
  std::string error;
  const GLuint program = buildGlProgramFromFiles(
      POST_SHADER_DIR, {{GL_VERTEX_SHADER, "fullscreen_a.vert.glsl"}, {GL_FRAGMENT_SHADER, fragmentFile}}, &error);
  if (!program) {
    ADD_FAILURE() << fragmentFile << ": " << error;
    return 0;
  }
  built[fragmentFile] = program;
  return program;
}

GLuint makeTexture(int width, int height, const Pixels& rgba, bool mipmapped) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (mipmapped) {
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    // GL's default minifying filter expects mip levels; without this the texture would be
    // incomplete and could not be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  // Clears the binding on the active unit, including any texture the caller had bound there.
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

GLuint makeFlatTexture(int width, int height, std::array<float, 4> rgba, bool mipmapped) {
  Pixels pixels(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = rgba[i % 4];
  return makeTexture(width, height, pixels, mipmapped);
}

void deleteTexture(GLuint texture) { glDeleteTextures(1, &texture); }

PassTarget::PassTarget(int w, int h, int count) : width(w), height(h), colourCount(count) {
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  // Room for four, like textures in the header, so count must not exceed 4.
  GLenum buffers[4];
  for (int i = 0; i < count; ++i) {
    textures[i] = makeTexture(w, h, Pixels(static_cast<size_t>(w) * h * 4, 0.0f));
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, textures[i], 0);
    buffers[i] = GL_COLOR_ATTACHMENT0 + i;
  }
  // A new framebuffer draws to attachment 0 only; without this list further shader outputs would
  // be dropped.
  glDrawBuffers(count, buffers);
  // A fatal ASSERT cannot be used in a constructor, so a bad target is reported and the test goes
  // on.
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

PassTarget::~PassTarget() {
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(colourCount, textures);
}

Pixels PassTarget::read(int attachment) const {
  Pixels pixels(static_cast<size_t>(width) * height * 4);
  // Attachments at or past colourCount have texture name 0 and hold no image of this target.
  glBindTexture(GL_TEXTURE_2D, textures[attachment]);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return pixels;
}

void drawPass(PassTarget& target, const std::vector<UnitTexture>& units) {
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glViewport(0, 0, target.width, target.height);
  for (const UnitTexture& u : units) {
    glActiveTexture(GL_TEXTURE0 + u.unit);
    glBindTexture(u.target, u.texture);
  }
  // Three vertices of a strip make a single triangle.
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 3);
  // Unbinding keeps an input from staying bound when a later pass renders into it.
  for (const UnitTexture& u : units) {
    glActiveTexture(GL_TEXTURE0 + u.unit);
    glBindTexture(u.target, 0);
  }
  // makeTexture and read bind on the active unit, so it must not be left on an input's unit.
  glActiveTexture(GL_TEXTURE0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void setUniform(GLuint program, int location, float x) {
  glUseProgram(program);
  glUniform1f(location, x);
}
void setUniform(GLuint program, int location, float x, float y) {
  glUseProgram(program);
  glUniform2f(location, x, y);
}
void setUniform(GLuint program, int location, float x, float y, float z) {
  glUseProgram(program);
  glUniform3f(location, x, y, z);
}
void setUniform(GLuint program, int location, float x, float y, float z, float w) {
  glUseProgram(program);
  glUniform4f(location, x, y, z, w);
}
// Integer uniforms need their own call: glUniform1f on one is a GL error and leaves the value
// unchanged.
void setUniformInt(GLuint program, int location, int value) {
  glUseProgram(program);
  glUniform1i(location, value);
}

Pixels randomPixels(int width, int height, float lo, float hi, unsigned seed) {
  Pixels pixels(static_cast<size_t>(width) * height * 4);
  unsigned state = seed * 2654435761u + 1u;
  for (float& v : pixels) {
    // Relies on unsigned arithmetic wrapping at 32 bits.
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits are the better mixed ones and fit a float exactly, giving a fraction below
    // 1. A shifted state of 8388608 is 0.5, so the range -0.05 to 0.05 yields 0.
    v = lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
  }
  return pixels;
}
