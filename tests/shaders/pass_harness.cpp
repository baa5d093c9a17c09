// GL helpers for the shader tests.
#include "tests/shaders/pass_harness.h"

#include <gtest/gtest.h>

#include "shaders/shader_build_checks.h"
#include "shaders/shader_program_table.h"

GLuint makeTexture(int width, int height, const float* rgba) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, rgba);
  // Only level 0 exists, and GL's default minifying filter expects mipmaps, which would leave the
  // texture incomplete when sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // This clears the 2D binding of the active unit, so textures meant for drawing must be bound
  // after the last one is created.
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

// Leaves the new framebuffer bound with a matching viewport, so a test can draw straight away.
FloatTarget makeTarget(int width, int height, int count) {
  FloatTarget t;
  t.width = width;
  t.height = height;
  glGenFramebuffers(1, &t.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  std::vector<GLenum> buffers;
  for (int i = 0; i < count; ++i) {
    t.textures.push_back(makeTexture(width, height, nullptr));
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, t.textures.back(), 0);
    buffers.push_back(GL_COLOR_ATTACHMENT0 + i);
  }
  // A new framebuffer draws to attachment 0 alone; this list routes fragment output i to
  // attachment i.
  glDrawBuffers(count, buffers.data());
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  glViewport(0, 0, width, height);
  return t;
}

void bindTarget(const FloatTarget& target) {
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glViewport(0, 0, target.width, target.height);
}

// Reads through the texture, so the framebuffer need not be bound. The active unit's 2D binding is
// empty afterwards and must be set again before another draw that samples it.
std::vector<float> readTarget(const FloatTarget& target, int index) {
  std::vector<float> pixels(static_cast<size_t>(target.width) * target.height * 4);
  glBindTexture(GL_TEXTURE_2D, target.textures[index]);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return pixels;
}

GLuint buildTableProgram(int index) {
  int cursor = 0;
  // The stages of all programs lie in one sequence, so a program starts at the sum of the earlier
  // counts: after counts of 2 and 3, program 2 starts at 5.
  for (int i = 0; i < index; ++i) cursor += ShaderProgramTable::stageCounts[i];
  ShaderProgramTable scratch;
  const bool checks = shaderBuildChecks;
  // The failure counter is cumulative, so this build is judged by whether it changes. The checks
  // flag is global and is put back after the build.
  const int failures = shaderBuildFailures;
  shaderBuildChecks = true;
  scratch.build(index, cursor);
  shaderBuildChecks = checks;
  EXPECT_EQ(shaderBuildFailures, failures) << "program " << index << " did not build";
  return scratch.programName(index);
}

// Three strip vertices make one triangle. The draw uses whatever program, textures and framebuffer
// are current.
void drawFullScreenTriangle() { glDrawArrays(GL_TRIANGLE_STRIP, 0, 3); }

// Call these after buildTableProgram, since glUniform calls write to the program that is current.
void setFloat(int location, float v) { glUniform1f(location, v); }
void setVec2(int location, float x, float y) { glUniform2f(location, x, y); }
void setVec3(int location, float x, float y, float z) { glUniform3f(location, x, y, z); }
