// Compile and link checks of the shader build, and the debug message
// callback; see shader_build_checks.h.
#include "shaders/shader_build_checks.h"

#include <cstdio>

#include "gl/gl_entry_table.h"

#ifdef NDEBUG
bool shaderBuildChecks = false;
#else
bool shaderBuildChecks = true;
#endif
int32_t shaderBuildFailures = 0;
int32_t glDebugErrors = 0;

namespace {

const char* stageName(GLint type) {
  switch (type) {
    case GL_VERTEX_SHADER: return "vertex";
    case GL_GEOMETRY_SHADER: return "geometry";
    case GL_FRAGMENT_SHADER: return "fragment";
    default: return "unknown";
  }
}

void APIENTRY printDebugMessage(GLenum, GLenum type, GLuint, GLenum severity, GLsizei, const GLchar* message,
                                const void*) {
  if (severity == GL_DEBUG_SEVERITY_NOTIFICATION) return;
  // An error repeated every frame of a long run is printed a few times only.
  constexpr int32_t kPrintedErrors = 20;
  // Only errors reach the increment, so other messages don't use up the limit. From the 21st on,
  // errors are counted but not printed.
  if (type == GL_DEBUG_TYPE_ERROR && ++glDebugErrors > kPrintedErrors) return;
  std::fprintf(stderr, "GL %s: %s\n", type == GL_DEBUG_TYPE_ERROR ? "error" : "message", message);
}

}  // namespace

void checkShaderCompiled(uint32_t shader, int32_t programIndex, int32_t stageIndex) {
  GLint ok = 0, type = 0, length = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return;
  ++shaderBuildFailures;
  glGetShaderiv(shader, GL_SHADER_TYPE, &type);
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // Static to keep 16 KB off the stack; the text is printed before returning, so the next call may
  // overwrite it. GL cuts a longer log to fit.
  static char log[16384];
  log[0] = 0;
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  // `stageIndex` counts through the whole `stages` table, as build passes its cursor: the geometry
  // stage of program 3 is entry 8.
  std::fprintf(stderr, "shader program %d: %s stage (entry %d) failed to compile:\n%s\n", programIndex,
               stageName(type), stageIndex, log);
}

void checkProgramLinked(uint32_t program, int32_t programIndex) {
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  // build links even after a failed compile, and such a link fails too, so one bad stage adds two
  // to shaderBuildFailures.
  if (ok) return;
  ++shaderBuildFailures;
  static char log[16384];
  log[0] = 0;
  glGetProgramInfoLog(program, sizeof log, nullptr, log);
  std::fprintf(stderr, "shader program %d failed to link:\n%s\n", programIndex, log);
}

void installGlDebugOutput() {
  void* existing = nullptr;
  glGetPointerv(GL_DEBUG_CALLBACK_FUNCTION, &existing);
  if (existing) return;
  glEnable(GL_DEBUG_OUTPUT);
  // Synchronous output runs the callback inside the GL call that caused the message, so a
  // debugger's call stack leads to that call.
  glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  glDebugMessageCallbackARB(printDebugMessage, nullptr);
  glDebugMessageControlARB(GL_DONT_CARE, GL_DONT_CARE, GL_DEBUG_SEVERITY_NOTIFICATION, 0, nullptr, GL_FALSE);
}
