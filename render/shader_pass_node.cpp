// The plain shader pass: parameter bindings first, then the engine uniforms
// (so those win at shared locations), inputs, images and one triangle.
#include "render/shader_pass_node.h"

#include "core/demo_globals.h"
#include "gl/gl_entry_table.h"
#include "render/pass_conventions.h"
#include "shaders/shader_program_table.h"
#include "shaders/uniform_bindings.h"
#include "shaders/uniform_locations.h"

// Draws one fullscreen triangle with a chosen program into the node's target, between beginPass
// and endPass of the base node. The constructors and setters only store state that render reads
// later. The extra uniform starts at location −1 and is not sent until setExtraUniform names a
// real one.
ShaderPassNode::ShaderPassNode(int32_t width, int32_t height, int32_t program, float scale, int32_t colourCount,
                               bool mipmaps, bool renderOnce, bool hasDepth)
    : RenderNode(width, height, scale, colourCount, mipmaps, renderOnce, hasDepth),
      program(program),
      extraUniformLocation(-1),
      extraUniformValue(0.0f) {}

ShaderPassNode::ShaderPassNode(int32_t width, int32_t height, float scale, int32_t colourCount, bool mipmaps,
                               bool renderOnce, bool hasDepth)
    : ShaderPassNode(width, height, 0, scale, colourCount, mipmaps, renderOnce, hasDepth) {}

void ShaderPassNode::setExtraUniform(int32_t location, float value) {
  extraUniformLocation = location;
  extraUniformValue = value;
}

void ShaderPassNode::render(float time, int32_t index) {
  if (skipsRender()) return;
  beginPass();
  shaderPrograms.use(program);
  applyParamBindings(program);
  // The size of one texel at the pass's scale: width 1920 and scale 4 give 1920 / 4 = 480, so x is
  // 1/480.
  setUniform2f(program, LOCATION_TEXEL_SIZE, 1.0f / (static_cast<float>(width) / scale), 1.0f / (static_cast<float>(height) / scale));
  setUniform1f(program, LOCATION_PASS_SCALE, scale);
  setUniform1i(program, LOCATION_FRAME_INDEX, frameIndex);
  setUniform1f(program, LOCATION_TIME, time);
  // Location 0 is valid, hence >= 0. Coming after the time and frame index, this value replaces
  // theirs at a shared location.
  if (extraUniformLocation >= 0) setUniform1f(program, extraUniformLocation, extraUniformValue);
  bindInputs(inputs);
  bindContextImages();
  if (sendsNodeIndex) setUniform1f(program, LOCATION_NODE_INDEX, static_cast<float>(index));
  drawFullscreenTriangle();
  unbindUnits(inputs.count);
  glUseProgram(0);
  endPass();
  // Set only after a completed draw; the early return above leaves it alone.
  hasRendered = true;
}
