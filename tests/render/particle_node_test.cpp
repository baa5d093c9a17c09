// The particle node: an inactive node only clears its target; an active one
// runs a reset step and a normal step on its first render, one step on each
// later render, and draws every particle into its target.
#include <gtest/gtest.h>

#include "core/demo_globals.h"
#include "gl/gl_entry_table.h"
#include "render/particle_node.h"
#include "shaders/program_ids.h"
#include "tests/render/test_programs.h"
#include "devkit/gl_fixture.h"

namespace {

constexpr int32_t kSimulation = PROGRAM_PARTICLE_SEED;  // the test's simulation takes its slot

void fillTarget(RenderTarget& target, float value) {
  target.bindForDrawing();
  glClearColor(value, value, value, value);
  glClear(GL_COLOR_BUFFER_BIT);
  target.unbindAndRestore();
}

class ParticleNodeTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    screenWidth = 1280;
    screenHeight = 720;
    glViewport(0, 0, 1280, 720);
    ensureParamSlots();
    // State 0: r counts steps, g the reset flag, b the time, a the size.
    // State 1: r the interval location 201 held during the step.
    installFullscreenProgram(kSimulation, R"(#version 430
      layout(location = 40, binding = 0) uniform sampler2D position;
      layout(location = 0) uniform float time;
      layout(location = 100) uniform float size;
      layout(location = 200) uniform float reset;
      layout(location = 201) uniform float interval;
      layout(location = 0) out vec4 state0;
      layout(location = 1) out vec4 state1;
      layout(location = 2) out vec4 state2;
      void main() {
        state0 = vec4(texelFetch(position, ivec2(gl_FragCoord.xy), 0).r + 1.0, reset, time, size);
        state1 = vec4(interval, 0.0, 0.0, 1.0);
        state2 = vec4(0.0);
      })");
    // Every particle lands on pixel (0, 0); the additive sum of 65536
    // contributions of value / 65536 gives the value back.
    installProgram(PROGRAM_PARTICLE_SPRITES, R"(#version 430
      layout(location = 40, binding = 0) uniform sampler2D position;
      layout(location = 100) uniform float size;
      flat out vec4 particle;
      void main() {
        int side = int(size);
        particle = texelFetch(position, ivec2(gl_VertexID % side, gl_VertexID / side), 0);
        gl_Position = vec4(-1.0 + 1.0 / 1280.0, -1.0 + 1.0 / 720.0, 0.0, 1.0);
      })",
                   R"(#version 430
      layout(location = 41, binding = 3) uniform sampler2D scene;
      layout(location = 201) uniform float interval;
      flat in vec4 particle;
      layout(location = 0) out vec4 colour;
      void main() {
        colour = vec4(particle.r, interval, texture(scene, vec2(0.5)).r, 1.0) / 65536.0;
        colour.a = 1.0;
      })");
  }

  ParticleNode* makeNode(bool renderOnce) {
    ParticleNode* node = new ParticleNode(1280, 720, 2, false, renderOnce);
    node->addInput(makeFilledTexture(4, 4, 0.25f, 0, 0, 1));
    for (RenderTarget* state : node->stateTargets) fillTarget(*state, 0.0f);
    return node;
  }
};

TEST_F(ParticleNodeTest, InactiveNodeClearsItsTargetAndRunsNoStep) {
  for (int32_t program : {0, 65535, -1}) {
    SCOPED_TRACE(program);
    ParticleNode* node = makeNode(false);
    node->setSimulationProgram(program);
    fillTarget(*node->target, 1.0f);
    RenderTarget* older = node->olderState;
    node->render(5.0f, 1);
    EXPECT_FALSE(node->isActive());
    EXPECT_FLOAT_EQ(readTexel(node->target->colourTexture(0), 0, 0, 0).r, 0.0f);
    EXPECT_FLOAT_EQ(readTexel(node->target->colourTexture(1), 0, 9, 9).a, 0.0f);
    EXPECT_EQ(node->olderState, older);
    EXPECT_FLOAT_EQ(node->lastStepTime, 0.0f);
    delete node;
  }
}

TEST_F(ParticleNodeTest, ActiveNodeResetsOnceThenStepsOncePerRender) {
  ParticleNode* node = makeNode(false);
  node->setSimulationProgram(kSimulation);
  struct Frame {
    float time;
    float steps;           // steps so far, read from the newest state
    float olderReset;      // reset flag of the state the last step read
    float stepInterval;    // location 201 during the last step
    float drawnInterval;   // location 201 during the draw
  };
  const Frame frames[] = {
      {2.0f, 2.0f, 1.0f, 0.0f, 2.0f},  // reset step, then a normal step
      {3.0f, 3.0f, 0.0f, 0.0f, 1.0f},
      {4.5f, 4.0f, 0.0f, 1.0f, 1.5f},
  };
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.time);
    node->render(f.time, 1);
    Texel newest = readTexel(node->newerState->colourTexture(0), 0, 255, 255);
    EXPECT_FLOAT_EQ(newest.r, f.steps);
    EXPECT_FLOAT_EQ(newest.g, 0.0f);
    EXPECT_FLOAT_EQ(newest.b, f.time);
    EXPECT_FLOAT_EQ(newest.a, 256.0f);
    EXPECT_FLOAT_EQ(readTexel(node->olderState->colourTexture(0), 0, 0, 0).g, f.olderReset);
    EXPECT_FLOAT_EQ(readTexel(node->newerState->colourTexture(1), 0, 0, 0).r, f.stepInterval);
    Texel drawn = readTexel(node->target->colourTexture(0), 0, 0, 0);
    EXPECT_FLOAT_EQ(drawn.r, f.steps) << "all 65536 particles drawn";
    EXPECT_FLOAT_EQ(drawn.g, f.drawnInterval);
    EXPECT_FLOAT_EQ(drawn.b, 0.25f) << "input 0 on unit 3";
    EXPECT_FLOAT_EQ(readTexel(node->target->colourTexture(0), 0, 1, 0).r, 0.0f) << "cleared elsewhere";
    EXPECT_FLOAT_EQ(node->lastStepTime, f.time);
  }
  // A new activation restarts from a reset step.
  node->setSimulationProgram(kSimulation);
  node->initialised = false;
  node->render(6.0f, 1);
  EXPECT_FLOAT_EQ(readTexel(node->olderState->colourTexture(0), 0, 0, 0).g, 1.0f);
  EXPECT_FLOAT_EQ(readTexel(node->newerState->colourTexture(0), 0, 0, 0).r, 6.0f);
  delete node;
}

TEST_F(ParticleNodeTest, RenderOnceActiveNodeLeavesItsTargetAfterTheFirstRender) {
  ParticleNode* node = makeNode(true);
  node->setSimulationProgram(kSimulation);
  node->render(2.0f, 1);
  node->render(3.0f, 1);
  EXPECT_FLOAT_EQ(readTexel(node->target->colourTexture(0), 0, 0, 0).r, 2.0f);
  EXPECT_FLOAT_EQ(readTexel(node->newerState->colourTexture(0), 0, 0, 0).b, 2.0f) << "no step at 3";
  delete node;
}

}  // namespace
