// The program table's build (its recipe, stageCounts and stages, is
// generated from data/shaders/interfaces.txt by tools/shader_embed).
// Release builds make exactly the calls a build needs and check nothing;
// with shaderBuildChecks on, every stage's compile status and every
// program's link status is checked and a failure's info log printed.
#include "shaders/shader_program_table.h"

#include "gl/gl_entry_table.h"
#include "shaders/shader_build_checks.h"

ShaderProgramTable shaderPrograms;

// stageCounts and stages are generated from data/shaders/interfaces.txt
// (program_stages.cpp).

void ShaderProgramTable::build(int32_t index, int32_t& cursor) {
  const GLuint program = glCreateProgram();
  programNames[index] = program;
  const int32_t end = cursor + stageCounts[index];
  while (cursor < end) {
    const ShaderStage& stage = stages[cursor];
    const GLuint shader = glCreateShader(stage.type);
    glShaderSource(shader, 1, &stage.source, nullptr);
    glCompileShader(shader);
    if (shaderBuildChecks) checkShaderCompiled(shader, index, cursor);
    glAttachShader(program, shader);
    ++cursor;
  }
  glLinkProgram(program);
  if (shaderBuildChecks) checkProgramLinked(program, index);
  glUseProgram(program);
}

void ShaderProgramTable::use(int32_t index) const { glUseProgram(programNames[index]); }
