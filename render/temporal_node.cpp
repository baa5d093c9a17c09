// The temporal accumulation node: history ping-pong and the camera uniforms
// program temporal_accumulation reprojects with.
#include "render/temporal_node.h"

#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "gl/gl_entry_table.h"
#include "render/pass_conventions.h"
#include "shaders/shader_program_table.h"
#include "shaders/uniform_bindings.h"
#include "shaders/uniform_locations.h"
#include "timeline/camera.h"
#include "timeline/param_slots.h"

// Blends frames over time by drawing with two float textures that swap roles on each render: one
// is sampled as the past, the other receives the new result. The constructor creates both and
// fills them with zeros through clearHistory, which resize and forgetHistory also go through. The
// textures belong to this node and are deleted with it.
TemporalNode::TemporalNode(int32_t width, int32_t height)
    : RenderNode(width, height, 1.0f, 2, false, false, false), historyTextures() {
  glGenTextures(2, historyTextures);
  for (uint32_t texture : historyTextures) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
  }
  allocateAndClearHistory(width, height);
}

TemporalNode::~TemporalNode() { glDeleteTextures(2, historyTextures); }

void TemporalNode::allocateAndClearHistory(int32_t newWidth, int32_t newHeight) {
  clearHistory(newWidth, newHeight, true);
}

void TemporalNode::clearHistory(int32_t historyWidth, int32_t historyHeight, bool reallocate) {
  historyWidth_ = historyWidth;
  historyHeight_ = historyHeight;
  // A scratch target of the history's size gives a framebuffer to clear
  // each history texture through.
  RenderTarget* scratch = new RenderTarget(historyWidth, historyHeight, 1, FLOAT_TEXELS, false);
  scratch->bindForDrawing();
  for (uint32_t texture : historyTextures) {
    // Without reallocation the storage stays and only its texels are zeroed. With it, the null
    // data pointer leaves the texels undefined, so the clear below is needed.
    if (reallocate) {
      glBindTexture(GL_TEXTURE_2D, texture);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, historyWidth, historyHeight, 0, GL_RGBA, GL_FLOAT, nullptr);
    }
    scratch->attachColour(0, texture);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Puts back the caller's framebuffer and viewport while the scratch target still exists.
  scratch->unbindAndRestore();
  glBindTexture(GL_TEXTURE_2D, 0);
  delete scratch;
}

void TemporalNode::resize(int32_t newWidth, int32_t newHeight) { allocateAndClearHistory(newWidth, newHeight); }

void TemporalNode::forgetHistory() { clearHistory(historyWidth_, historyHeight_, false); }

void TemporalNode::render(float, int32_t) {
  beginPass();
  // If A holds the last frame and B the one before, [0] = A and [1] = B become [0] = B and [1] =
  // A: A is read and B is overwritten.
  uint32_t older = historyTextures[0];
  historyTextures[0] = historyTextures[1];
  historyTextures[1] = older;
  // Repeated on each render because the swap changes the texture, and after beginPass because
  // attachColour works on the bound framebuffer. The clear below then wipes the oldest history,
  // not the one about to be sampled.
  target->attachColour(1, historyTextures[0]);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const int32_t program = PROGRAM_TEMPORAL_ACCUMULATION;
  shaderPrograms.use(program);
  bindInputs(inputs);
  // Must follow bindInputs, or an input on unit 1 would replace the history.
  bindTextureToUnit(1, historyTextures[1]);
  setScreenTexelSize(program, LOCATION_TEXEL_SIZE);
  applyParamBindings(program);
  setUniform1i(program, LOCATION_TEMPORAL_FRAME_INDEX, frameIndex);
  setPreviousCamera(program);
  float projection[16];
  projectionMatrix(projection);
  setUniformMatrix4(program, LOCATION_PROJECTION, projection);
  setUniform1f(program, LOCATION_FIELD_OF_VIEW, EngineContext::instance().params.value(SLOT_CAMERA_FOV));
  drawFullscreenTriangle();
  endPass();
  glUseProgram(0);
}
