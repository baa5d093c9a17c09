// The loading-time build of every program: one loading step per program,
// and each program's active uniform locations recorded right after it is
// linked. In its own file because it is the one part of the table that
// needs the loading screen.
#include "core/load_progress.h"
#include "core/engine_context.h"
#include "shaders/shader_build_checks.h"
#include "shaders/shader_program_table.h"
#include "shaders/uniform_bindings.h"

int32_t ShaderProgramTable::buildAll() {
#ifndef NDEBUG
  installGlDebugOutput();
#endif
  DynArray<DynArray<int32_t>*>& lists = EngineContext::instance().uniformLocations;
  int32_t cursor = 0;
  for (int32_t index = 0; index < SHADER_PROGRAM_COUNT; ++index) {
    build(index, cursor);
    advanceLoading();
    lists.push(new DynArray<int32_t>(0));
    recordUniforms(index);
  }
  return cursor;
}

