// The feedback node: state ping-pong on unit 31 and the copy to the output.
#include "render/feedback_node.h"

#include "gl/gl_entry_table.h"
#include "render/pass_conventions.h"
#include "shaders/shader_program_table.h"
#include "shaders/uniform_bindings.h"
#include "shaders/uniform_locations.h"
#include "timeline/timeline.h"

// Draws the node's program from its inputs and its own previous result, held in two state targets
// that swap roles at each render that is not skipped. The fresh state is then copied with
// PROGRAM_COPY into the node's target, the one later nodes sample. Construction and forgetHistory
// zero both states and the target, so the next render reads a blank history.
constexpr int32_t kStateUnit = 31;

namespace {
void clearTarget(RenderTarget& target) {
  target.bindForDrawing();
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  target.unbindAndRestore();
}
}  // namespace

FeedbackNode::FeedbackNode(int32_t width, int32_t height, int32_t program, int32_t colourCount, bool mipmaps,
                           bool renderOnce)
    : RenderNode(width, height, 1.0f, colourCount, mipmaps, renderOnce, false), program(program), stateTargets() {
  for (RenderTarget*& state : stateTargets) state = new RenderTarget(width, height, colourCount, FLOAT_TEXELS, false);
  clearTarget(*target);
  for (RenderTarget* state : stateTargets) clearTarget(*state);
}

FeedbackNode::~FeedbackNode() {
  for (RenderTarget* state : stateTargets) delete state;
}

void FeedbackNode::forgetHistory() {
  clearTarget(*target);
  for (RenderTarget* state : stateTargets) clearTarget(*state);
}

void FeedbackNode::render(float, int32_t) {
  if (skipsRender()) return;
  // After the swap [0] is the state written last time and [1] the one before it, which this render
  // overwrites, so the texture sampled is never the one drawn into.
  RenderTarget* older = stateTargets[1];
  stateTargets[1] = stateTargets[0];
  stateTargets[0] = older;

  stateTargets[1]->bindForDrawing();
  shaderPrograms.use(program);
  applyParamBindings(program);
  setUniform2f(program, LOCATION_TEXEL_SIZE, 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
  setUniform1f(program, LOCATION_FRAME_DELTA, frameDelta);
  bindInputs(inputs);
  stateTargets[0]->bindColourToUnit(GL_TEXTURE0 + kStateUnit, 0);
  drawFullscreenTriangle();
  unbindUnits(inputs.count);
  // unbindUnits only reaches units 0 to inputs.count − 1, so the state unit is released
  // separately.
  bindTextureToUnit(kStateUnit, 0);
  glUseProgram(0);
  stateTargets[1]->unbindAndRestore();

  shaderPrograms.use(PROGRAM_COPY);
  beginPass();
  stateTargets[1]->bindColourToUnit(GL_TEXTURE0, 0);
  drawFullscreenTriangle();
  // Also leaves unit 0 active, so the texture binds in endPass act on that unit.
  bindTextureToUnit(0, 0);
  endPass();
  hasRendered = true;
}
