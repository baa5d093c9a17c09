// The render passes' view of the program table, the timeline and the camera.
// Until those modules provide them, the program names come from a local
// table that tests fill (setPassProgramName) and the uniform lists from
// EngineContext::uniformLocations.
#include "render/pass_support.h"

#include "app/demo_globals.h"
#include "app/gl_entry_table.h"
#include "core/engine_context.h"

namespace {
uint32_t programNames[32];
}

void setPassProgramName(int32_t program, uint32_t name) { programNames[program] = name; }

void usePassProgram(int32_t program) { glUseProgram(programNames[program]); }

bool passProgramHasUniform(int32_t program, int32_t location) {
  DynArray<DynArray<int32_t>*>& lists = EngineContext::instance().uniformLocations;
  if (program < 0 || program >= lists.count || !lists.items[program]) return false;
  const DynArray<int32_t>& list = *lists.items[program];
  for (int32_t i = 0; i < list.count; ++i)
    if (list.items[i] == location) return true;
  return false;
}

void applyPassParamBindings(int32_t) {}

float passFrameDelta() { return 0.0001f; }

void passProjectionMatrix(float matrix[16]) {
  float aspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  gluPerspective(EngineContext::instance().params.value(29), aspect, 0.01f, 10000.0);
  glGetFloatv(GL_PROJECTION_MATRIX, matrix);
  glPopMatrix();
}
