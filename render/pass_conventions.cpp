// The shared pass conventions of the node kinds.
#include "render/pass_conventions.h"

#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "core/scalar_math.h"
#include "gl/gl_entry_table.h"
#include "shaders/uniform_bindings.h"
#include "shaders/uniform_locations.h"
#include "timeline/param_slots.h"

// Gives the node kinds small helpers over GL's global state: pass sizes, texture and image units,
// and uniforms. The texture helpers change the active unit and do not put it back. The uniform
// setters ask hasUniform about the program they are given but write to the one in use, so that
// program must be made current first.
int32_t scaledSize(int32_t size, float scale) {
  // Adding 0.5 before the floor rounds to nearest: 1081 at scale 4 is 270.25 and gives 270, while
  // 1921 at scale 2 is 960.5 and gives 961.
  return static_cast<int32_t>(floorOf(static_cast<float>(size) / scale + 0.5f));
}

// Three strip vertices make one triangle. Program, target and textures must already be set.
void drawFullscreenTriangle() { glDrawArrays(GL_TRIANGLE_STRIP, 0, 3); }

void bindTextureToUnit(int32_t unit, uint32_t texture) {
  // glBindTexture acts on the active unit, so this comes first; the unit stays active after the
  // return.
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, texture);
}

void bindInputs(const DynArray<uint32_t>& inputs) {
  for (int32_t k = 0; k < inputs.count; ++k) bindTextureToUnit(k, inputs.items[k]);
}

void unbindUnits(int32_t count) {
  // With count 0 neither the bindings nor the active unit change; otherwise unit count − 1 is left
  // active.
  for (int32_t k = 0; k < count; ++k) bindTextureToUnit(k, 0);
}

void bindContextImages() {
  EngineContext& context = EngineContext::instance();
  glBindImageTexture(0, context.scratchImage, 0, GL_FALSE, 0, GL_READ_WRITE, GL_RGBA32F);
  glBindImageTexture(1, context.tileCounterImage, 0, GL_FALSE, 0, GL_READ_WRITE, GL_R32I);
}

void setUniform1f(int32_t program, int32_t location, float value) {
  if (hasUniform(program, location)) glUniform1f(location, value);
}

void setUniform1i(int32_t program, int32_t location, int32_t value) {
  if (hasUniform(program, location)) glUniform1i(location, value);
}

void setUniform2f(int32_t program, int32_t location, float x, float y) {
  if (hasUniform(program, location)) glUniform2f(location, x, y);
}

void setUniform3fv(int32_t program, int32_t location, const float* values) {
  if (hasUniform(program, location)) glUniform3fv(location, 1, values);
}

void setUniformMatrix4(int32_t program, int32_t location, const float* matrix) {
  // GL_FALSE means the matrix is passed on untransposed, so it must already be column-major.
  if (hasUniform(program, location)) glUniformMatrix4fv(location, 1, GL_FALSE, matrix);
}

namespace {
float safeDivisor(int32_t size) {
  float value = static_cast<float>(size);
  // Of the whole numbers only 0 falls below the limit, so a screen size of 0 yields a texel size
  // of 1 instead of a division by zero.
  return absolute(value) < 0.00001f ? 1.0f : value;
}
}  // namespace

void setScreenTexelSize(int32_t program, int32_t location) {
  setUniform2f(program, location, 1.0f / safeDivisor(screenWidth), 1.0f / safeDivisor(screenHeight));
}

void setPreviousCamera(int32_t program) {
  ParamTable& params = EngineContext::instance().params;
  // Each call passes the address of the first component and GL reads three floats from there, so a
  // vector's slots must be adjacent.
  setUniform3fv(program, LOCATION_PREVIOUS_CAMERA_POSITION, &params.previous(SLOT_CAMERA_POSITION));
  setUniform3fv(program, LOCATION_PREVIOUS_CAMERA_DIRECTION, &params.previous(SLOT_CAMERA_DIRECTION));
  setUniform3fv(program, LOCATION_PREVIOUS_CAMERA_UP, &params.previous(SLOT_CAMERA_UP));
}
