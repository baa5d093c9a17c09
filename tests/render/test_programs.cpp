// Test-side programs and textures for the render tests.
#include "tests/render/test_programs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine_context.h"
#include "devkit/gl_program.h"
#include "gl/gl_entry_table.h"
#include "shaders/binding_table.h"
#include "shaders/shader_program_table.h"
#include "shaders/uniform_bindings.h"

namespace {

// Builds GL programs and textures for render tests and reads texels back to the CPU. A fragment
// text is first widened with the uniforms its program index is bound to, then compiled and linked,
// and the program name goes into the shared shader table before its uniforms are recorded under
// the same index. The vertex stage here needs no vertex buffer: ids 0, 1 and 2 give (-1,-1),
// (3,-1) and (-1,3), one triangle that covers the whole clip square. A current GL context is
// required throughout.
const char* kFullscreenVertex = R"(#version 430
out vec2 uv;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  uv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
})";

// The nodes upload the program's parameter bindings before every draw, and
// Mesa reports a GL error for a location the program does not have active.
// Declares every bound location the text leaves out and keeps it active
// through an extra output that no draw buffer receives.
std::string withBoundUniforms(int32_t index, const char* fragment) {
  // Indexed by component count, so counts 0 and 1 both become a float; a count above 4 would read
  // past the table.
  static const char* const types[] = {"float", "float", "vec2", "vec3", "vec4"};
  std::string text = fragment;
  std::string declarations;
  std::string sum = "0.0";
  for (int32_t b = bindingFirst[index]; b < bindingFirst[index] + bindingCounts[index]; ++b) {
    const ParamBinding& binding = bindings[b];
    // The closing parenthesis is part of the search text, so location 1 does not match "location =
    // 10)". Adding " uniform" keeps an output at the same location from counting as a declaration.
    // The match is on exact spelling and spacing.
    const std::string location = "location = " + std::to_string(binding.location) + ")";
    const std::string declared = location + " uniform";
    // Searching the new declarations too stops two bindings that share a location from declaring
    // it twice.
    if (text.find(declared) != std::string::npos || declarations.find(declared) != std::string::npos) continue;
    const std::string name = "bound" + std::to_string(binding.location);
    declarations += "layout(" + location + " uniform " + types[binding.componentCount] + " " + name + ";\n";
    sum += " + " + name + (binding.componentCount > 1 ? ".x" : "");
  }
  if (declarations.empty()) return text;
  // The fragment text must leave output location 7 free.
  declarations += "layout(location = 7) out vec4 boundKeepAlive;\n";
  const size_t lineEnd = text.find('\n');
  // GLSL wants #version ahead of any declaration, so the new lines go in after the first line of
  // the text.
  text = text.substr(0, lineEnd + 1) + declarations + text.substr(lineEnd + 1);
  // The last brace is taken as the end of main, so main has to be the last block in the fragment
  // text.
  const size_t mainEnd = text.rfind('}');
  return text.substr(0, mainEnd) + "boundKeepAlive = vec4(" + sum + ");\n" + text.substr(mainEnd);
}

}  // namespace

void installProgram(int32_t index, const char* vertex, const char* fragment) {
  const std::string fragmentText = withBoundUniforms(index, fragment);
  std::string error;
  const GLuint program = buildGlProgram(
      {{GL_VERTEX_SHADER, vertex, "the vertex stage"}, {GL_FRAGMENT_SHADER, fragmentText, "the fragment stage"}},
      &error);
  // This failure is non-fatal: the function carries on and stores program name 0 under the index.
  if (!program) ADD_FAILURE() << "program " << index << ": " << error << "\n" << fragmentText;
  shaderPrograms.programNames[index] = program;
  recordUniforms(index);
}

void installFullscreenProgram(int32_t index, const char* fragment) {
  installProgram(index, kFullscreenVertex, fragment);
}

void ensureParamSlots() {
  ParamTable& params = EngineContext::instance().params;
  while (params.values.count < 400) params.addParam(1);
}

uint32_t makeFilledTexture(int32_t width, int32_t height, float r, float g, float b, float a) {
  std::vector<float> pixels(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = r;
    pixels[i + 1] = g;
    pixels[i + 2] = b;
    pixels[i + 3] = a;
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Only level 0 is uploaded; with a mipmapping minification filter the texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

Texel readTexel(uint32_t texture, int32_t level, int32_t x, int32_t y) {
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
  std::vector<float> pixels(static_cast<size_t>(w) * h * 4);
  glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_FLOAT, pixels.data());
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  // Four floats per texel, row by row: for w = 32, texel (8, 8) starts at (8 * 32 + 8) * 4 = 1056.
  // The coordinates are not range-checked.
  size_t at = (static_cast<size_t>(y) * w + x) * 4;
  return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}
