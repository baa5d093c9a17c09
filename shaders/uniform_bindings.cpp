// Uniform reflection and the parameter binding upload.
#include "shaders/uniform_bindings.h"

#include "gl/gl_entry_table.h"
#include "core/engine_context.h"
#include "shaders/binding_table.h"
#include "shaders/shader_program_table.h"

namespace {

// Keeps a list of active uniform locations per program and uses it to decide which single uploads
// reach GL. recordUniforms fills a program's list after linking; the set functions look the
// location up there and return without a GL call when it is absent. applyParamBindings does not
// consult the lists: it follows the binding table and uploads straight from the parameter values.
DynArray<int32_t>* locationList(int32_t program) {
  DynArray<DynArray<int32_t>*>& lists = EngineContext::instance().uniformLocations;
  if (program < 0 || program >= lists.count) return nullptr;
  return lists.items[program];
}

}  // namespace

void recordUniforms(int32_t program) {
  DynArray<DynArray<int32_t>*>& lists = EngineContext::instance().uniformLocations;
  while (lists.count <= program) lists.push(nullptr);
  if (!lists.items[program]) lists.items[program] = new DynArray<int32_t>(0);
  DynArray<int32_t>& list = *lists.items[program];
  // The list object is reused, so recording again after another link replaces the old locations
  // instead of adding to them.
  list.clear();

  const GLuint name = shaderPrograms.programName(program);
  GLint active = 0;
  glGetProgramiv(name, GL_ACTIVE_UNIFORMS, &active);
  for (GLint i = 0; i < active; ++i) {
    char uniformName[256];
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(name, static_cast<GLuint>(i), sizeof uniformName, &length, &size, &type, uniformName);
    const GLint location = glGetUniformLocation(name, uniformName);
    // Uniform block members count as active but have no location, so they are left out.
    if (location != -1) list.push(location);
  }
}

bool hasUniform(int32_t program, int32_t location) {
  const DynArray<int32_t>* list = locationList(program);
  if (!list) return false;
  for (int32_t i = 0; i < list->count; ++i)
    if (list->items[i] == location) return true;
  return false;
}

void setFloatIfPresent(int32_t program, int32_t location, float value) {
  if (!hasUniform(program, location)) return;
  shaderPrograms.use(program);
  glUniform1f(location, value);
}

void setVec2IfPresent(int32_t program, int32_t location, int32_t count, const float* values) {
  if (!hasUniform(program, location)) return;
  shaderPrograms.use(program);
  glUniform2fv(location, count, values);
}

void setVec3IfPresent(int32_t program, int32_t location, int32_t count, const float* values) {
  if (!hasUniform(program, location)) return;
  shaderPrograms.use(program);
  glUniform3fv(location, count, values);
}

void applyParamBindings(int32_t program) {
  const float* values = EngineContext::instance().params.values.items;
  // A program's bindings are consecutive: with bindingFirst 10 and bindingCounts 3, entries 10 to
  // 12 are uploaded.
  const ParamBinding* b = bindings + bindingFirst[program];
  const ParamBinding* end = b + bindingCounts[program];
  for (; b < end; ++b) {
    const float* first = values + b->firstSlot;
    // The count of 1 means one vector: 3 components from slot 20 read slots 20, 21 and 22.
    switch (b->componentCount) {
      case 1: glUniform1fv(b->location, 1, first); break;
      case 2: glUniform2fv(b->location, 1, first); break;
      case 3: glUniform3fv(b->location, 1, first); break;
      case 4: glUniform4fv(b->location, 1, first); break;
      default: break;
    }
  }
}
