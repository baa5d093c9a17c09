// shader_check: builds the 28 programs of the show on a headless GL context
// with the build checks on, and prints per program its stage count, text
// size, build time and active uniform count. Exits 1 when a stage does not compile or a program does not link,
// so GLSL work can be checked without running the show.
//
// Build time is glCompileShader to a linked program as the driver reports
// it; a driver that defers code generation to the first draw (llvmpipe)
// spends part of the real cost later. MESA_SHADER_CACHE_DISABLE=true keeps
// Mesa's disk cache from hiding the compile.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gl/gl_entry_table.h"
#include "seam/window.h"
#include "shaders/shader_build_checks.h"
#include "shaders/shader_program_table.h"
#include "shaders/shader_texts.h"

int main() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  platformOpenDisplay(64, 64);
  fetchGlEntryPoints(platformGetProcAddress);
  installGlDebugOutput();
  shaderBuildChecks = true;

  std::printf("%s\n%-8s %6s %8s %10s %9s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)), "program",
              "stages", "chars", "build ms", "uniforms");
  int cursor = 0;
  double total = 0.0;
  for (int p = 0; p < SHADER_PROGRAM_COUNT; ++p) {
    size_t chars = 0;
    for (int s = 0; s < ShaderProgramTable::stageCounts[p]; ++s)
      chars += std::strlen(ShaderProgramTable::stages[cursor + s].source);
    const auto start = std::chrono::steady_clock::now();
    shaderPrograms.build(p, cursor);
    GLint linked = 0, uniforms = 0;
    glGetProgramiv(shaderPrograms.programName(p), GL_LINK_STATUS, &linked);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    glGetProgramiv(shaderPrograms.programName(p), GL_ACTIVE_UNIFORMS, &uniforms);
    total += ms;
    std::printf("%-8d %6d %8zu %10.1f %9d%s\n", p, ShaderProgramTable::stageCounts[p], chars, ms, uniforms,
                linked ? "" : "  LINK FAILED");
  }
  std::printf("all %d programs: %.1f ms, %d failures\n", SHADER_PROGRAM_COUNT, total, shaderBuildFailures);
  platformExit(shaderBuildFailures == 0 ? 0 : 1);
}
