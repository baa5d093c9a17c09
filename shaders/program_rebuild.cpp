// Rebuilding one program from new stage texts while the show runs (the
// studio's hot reload). Every compile and the link are checked; a failure
// leaves the running program in place and hands back the driver's messages.
#include <cstdio>
#include <cstring>

#include "gl/gl_entry_table.h"
#include "shaders/shader_program_table.h"
#include "shaders/uniform_bindings.h"

namespace {
void appendLog(char* log, size_t logSize, const char* text) {
  if (!log || logSize == 0) return;
  // `log` must already hold a terminated string, since new text goes on at its end. With logSize 8
  // and 5 characters used, two more characters and the terminator fit.
  const size_t used = std::strlen(log);
  if (used + 1 >= logSize) return;
  std::snprintf(log + used, logSize - used, "%s", text);
}

void appendInfoLog(char* log, size_t logSize, GLuint object, bool isProgram) {
  char info[4096];
  GLsizei length = 0;
  if (isProgram) {
    glGetProgramInfoLog(object, sizeof info, &length, info);
  } else {
    glGetShaderInfoLog(object, sizeof info, &length, info);
  }
  // GL's length leaves out the terminator. The clamp keeps the index within 0 to 4095, and length
  // 0 gives an empty text.
  info[length < 0 ? 0 : (length < static_cast<GLsizei>(sizeof info) ? length : sizeof info - 1)] = '\0';
  appendLog(log, logSize, info);
}
}  // namespace

// Sums the stage counts of the programs before `index`: for program 3 that is 2 + 3 + 2 = 7.
int32_t ShaderProgramTable::firstStage(int32_t index) {
  int32_t cursor = 0;
  for (int32_t p = 0; p < index; ++p) cursor += stageCounts[p];
  return cursor;
}

bool ShaderProgramTable::rebuild(int32_t index, const char* const* sources, char* log, size_t logSize) {
  if (log && logSize) log[0] = '\0';
  if (index < 0 || index >= SHADER_PROGRAM_COUNT) return false;
  const GLuint program = glCreateProgram();
  const int32_t first = firstStage(index);
  bool compiled = true;
  GLuint shaders[3] = {};
  for (int32_t s = 0; s < stageCounts[index]; ++s) {
    const GLuint shader = glCreateShader(stages[first + s].type);
    shaders[s] = shader;
    glShaderSource(shader, 1, &sources[s], nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    // A failed stage does not end the loop, so one attempt logs the errors of every failing stage.
    if (!status) {
      compiled = false;
      char head[64];
      std::snprintf(head, sizeof head, "stage %d:\n", s);
      appendLog(log, logSize, head);
      appendInfoLog(log, logSize, shader, false);
    }
    glAttachShader(program, shader);
  }
  GLint linked = 0;
  if (compiled) {
    glLinkProgram(program);
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) appendInfoLog(log, logSize, program, true);
  }
  // While attached, the shaders are only marked for deletion; GL frees them once their program is
  // deleted.
  for (int32_t s = 0; s < stageCounts[index]; ++s) glDeleteShader(shaders[s]);
  if (!linked) {
    glDeleteProgram(program);
    return false;
  }
  // The swap waits for a successful link. Locations are recorded again because a new link can
  // assign different ones.
  const GLuint old = programNames[index];
  programNames[index] = program;
  if (old) glDeleteProgram(old);
  recordUniforms(index);
  return true;
}
