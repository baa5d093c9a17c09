// The particle node: simulation steps between the two state targets, then
// one draw of all particles as points into the node's target.
#include "render/particle_node.h"

#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "gl/gl_entry_table.h"
#include "render/pass_conventions.h"
#include "shaders/shader_program_table.h"
#include "shaders/uniform_bindings.h"
#include "shaders/uniform_locations.h"
#include "timeline/camera.h"
#include "timeline/param_slots.h"

// Keeps particle state in textures and advances it with fullscreen draws: step swaps the two state
// targets, reads the older and writes the newer. render runs step, then draw, which turns both
// states into blended points in the node's target. lastStepTime links the calls, since the
// intervals given to both programs are measured from it. The first active render runs an extra
// reset step before the normal one.
constexpr int32_t kTextLayerUnit = 7;
constexpr int32_t kInputUnit = 3;
constexpr int32_t kOlderPositionUnit = 4;
constexpr float kStateSize = static_cast<float>(PARTICLE_STATE_SIZE);

ParticleNode::ParticleNode(int32_t width, int32_t height, int32_t colourCount, bool mipmaps, bool renderOnce)
    : RenderNode(width, height, 1.0f, colourCount, mipmaps, renderOnce, false),
      stateTargets(),
      olderState(nullptr),
      newerState(nullptr),
      lastStepTime(0.0f),
      initialised(false),
      simulationProgram(0),
      drawProgram(PROGRAM_PARTICLE_SPRITES) {
  for (RenderTarget*& state : stateTargets)
    state = new RenderTarget(PARTICLE_STATE_SIZE, PARTICLE_STATE_SIZE, 3, FLOAT_TEXELS, false);
  // step swaps before it writes, so the first step draws into stateTargets[0].
  olderState = stateTargets[0];
  newerState = stateTargets[1];
}

ParticleNode::~ParticleNode() {
  for (RenderTarget* state : stateTargets) delete state;
}

void ParticleNode::step(float time, bool reset) {
  if (!isActive()) return;
  RenderTarget* swapped = olderState;
  olderState = newerState;
  newerState = swapped;

  newerState->bindForDrawing();
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (int32_t i = 0; i < 3; ++i) olderState->bindColourToUnit(GL_TEXTURE0 + i, i);
  EngineContext& context = EngineContext::instance();
  glBindImageTexture(0, context.scratchImage, 0, GL_FALSE, 0, GL_READ_WRITE, GL_RGBA32F);

  const int32_t program = simulationProgram;
  shaderPrograms.use(program);
  applyParamBindings(program);
  setUniform1f(program, LOCATION_TIME, time);
  setUniform1f(program, LOCATION_PARTICLE_STATE_SIZE, kStateSize);
  // Makes the interval stored after a reset draw 0, whatever time the previous step ran at.
  if (reset) lastStepTime = time;
  setUniform1f(program, LOCATION_PARTICLE_RESET, reset ? 1.0f : 0.0f);
  glActiveTexture(GL_TEXTURE0 + kTextLayerUnit);
  glBindTexture(GL_TEXTURE_2D_ARRAY, context.textLayerTexture);
  // Undoes the switch to the text layer unit, so later code that binds without choosing a unit
  // works on unit 0.
  glActiveTexture(GL_TEXTURE0);
  drawFullscreenTriangle();
  // Set after the draw: a program keeps its uniforms, so each step sees the
  // interval measured at the step before it.
  setUniform1f(program, LOCATION_PARTICLE_STEP, time - lastStepTime);
  unbindUnits(inputs.count);
  newerState->unbindAndRestore();
  // Moves on only after the interval above has been taken. With steps at 10.0, 10.5 and 11.25, the
  // third draws with 0.5 and leaves 0.75 for the fourth.
  lastStepTime = time;
}

void ParticleNode::draw(float time, float interval) {
  for (int32_t i = 0; i < 3; ++i) newerState->bindColourToUnit(GL_TEXTURE0 + i, i);
  // Reads the first input without checking the count, so an active node needs at least one input
  // connected.
  bindTextureToUnit(kInputUnit, inputs.items[0]);
  olderState->bindColourToUnit(GL_TEXTURE0 + kOlderPositionUnit, 0);
  const int32_t program = drawProgram;
  shaderPrograms.use(program);
  setUniform1f(program, LOCATION_TIME, time);
  setScreenTexelSize(program, LOCATION_TEXEL_SIZE);
  setUniform1f(program, LOCATION_PARTICLE_STATE_SIZE, kStateSize);
  applyParamBindings(program);
  setPreviousCamera(program);
  setUniform1f(program, LOCATION_PARTICLE_STEP, interval);
  float projection[16];
  projectionMatrix(projection);
  setUniformMatrix4(program, LOCATION_PROJECTION, projection);
  setUniform1f(program, LOCATION_FIELD_OF_VIEW, EngineContext::instance().params.value(SLOT_CAMERA_FOV));
  // Each point is scaled by its alpha and added to what is there; as the destination keeps its
  // full weight, the points need no sorting.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glEnable(GL_BLEND);
  glDrawArrays(GL_POINTS, 0, PARTICLE_COUNT);
  glDisable(GL_BLEND);
}

void ParticleNode::render(float time, int32_t) {
  // Taken before step sets lastStepTime to time; measured afterwards it would be 0.
  const float interval = time - lastStepTime;
  const bool active = isActive();
  if (active) {
    // The render-once rule applies only while a simulation is active; an inactive node clears its
    // target on each call and leaves hasRendered alone.
    if (skipsRender()) return;
    hasRendered = true;
    // The reset step fills one state, and the normal step below reads it and fills the other, so
    // draw finds both written even on the first render.
    if (!initialised) {
      step(time, true);
      initialised = true;
    }
    step(time, false);
  }
  // Comes after the steps because they bind and unbind their own targets, which would interrupt a
  // pass already open on this one.
  beginPass();
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (active) draw(time, interval);
  endPass();
}
