// Node kinds that keep state across evaluations: the temporal node's history
// pair on unit 1 and the feedback node's state pair on unit 31.
#include <gtest/gtest.h>

#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "gl/gl_entry_table.h"
#include "render/feedback_node.h"
#include "render/temporal_node.h"
#include "shaders/program_ids.h"
#include "tests/render/test_programs.h"
#include "devkit/gl_fixture.h"
#include "timeline/timeline.h"

namespace {

// Renders the temporal and feedback nodes with small test programs that encode what they read into
// colour channels, then reads texels back to learn which texture, uniform or earlier state each
// render saw. The fixture sets the screen size and viewport to 1280 by 720, prepares the parameter
// slots and installs a plain copy program; each test then installs its own program in the node's
// slot before it builds and renders the node. State carried between renders is mostly checked by
// counting: a program adds to what it reads, so the value tells how many renders fed into each
// other.
class HistoryNodesTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    screenWidth = 1280;
    screenHeight = 720;
    glViewport(0, 0, 1280, 720);
    ensureParamSlots();
    installFullscreenProgram(PROGRAM_COPY, R"(#version 430
      layout(location = 40, binding = 0) uniform sampler2D source;
      in vec2 uv;
      layout(location = 0) out vec4 colour;
      void main() { colour = texture(source, uv); })");
  }
};

TEST_F(HistoryNodesTest, TemporalNodeSamplesLastFramesHistoryOnUnit1AndWritesTheNextThroughOutput1) {
  installFullscreenProgram(PROGRAM_TEMPORAL_ACCUMULATION, R"(#version 430
    layout(location = 40, binding = 0) uniform sampler2D current;
    layout(location = 41, binding = 1) uniform sampler2D history;
    layout(location = 0) uniform int frame;
    layout(location = 4) uniform mat4 projection;
    layout(location = 10) uniform float fov;
    layout(location = 11) uniform vec3 previousPosition;
    layout(location = 13) uniform vec3 previousUp;
    layout(location = 1000) uniform vec2 texel;
    in vec2 uv;
    layout(location = 0) out vec4 result;
    layout(location = 1) out vec4 nextHistory;
    void main() {
      float past = texture(history, uv).r;
      result = vec4(past, texture(current, uv).r, float(frame), projection[1][1]);
      nextHistory = vec4(past + 1.0, 1.0 / texel.x, fov, previousPosition.y + previousUp.z);
    })");
  ParamTable& params = EngineContext::instance().params;
  // With 90 degrees the projection's [1][1] is 1 / tan(45 degrees) = 1; the raw angle is checked
  // separately through nextHistory.b.
  params.value(29) = 90.0f;
  // The two previous values land in different vectors, and the shader adds them: 0.5 + 0.25 =
  // 0.75. A slot sent to the wrong component changes the sum.
  params.previous(21) = 0.5f;
  params.previous(28) = 0.25f;
  frameIndex = 17;

  TemporalNode node(1280, 720);
  node.addInput(makeFilledTexture(4, 4, 0.5f, 0, 0, 1));
  // Inputs go to units in order, so this one would sit on unit 1. If the node did not put its
  // history there instead, result.r would read 100.
  node.addInput(makeFilledTexture(4, 4, 100.0f, 0, 0, 1));  // hidden by the history
  for (int32_t frame = 1; frame <= 3; ++frame) {
    SCOPED_TRACE(frame);
    node.render(0.0f, 2);
    Texel result = readTexel(node.target->colourTexture(0), 0, 640, 360);
    // The first render reads a cleared history and gives 0; the third reads what the second wrote
    // and gives 2.
    EXPECT_FLOAT_EQ(result.r, static_cast<float>(frame - 1)) << "history of the previous render on unit 1";
    EXPECT_FLOAT_EQ(result.g, 0.5f) << "input 0 on unit 0";
    EXPECT_FLOAT_EQ(result.b, 17.0f) << "frameIndex at location 0";
    EXPECT_NEAR(result.a, 1.0f, 1e-5) << "projection for a 90 degree field of view";
    // Index 0 is the newest history after every render, whichever render it was, so the test never
    // has to track which texture of the pair was written last.
    Texel newest = readTexel(node.historyTextures[0], 0, 640, 360);
    EXPECT_FLOAT_EQ(newest.r, static_cast<float>(frame));
    EXPECT_FLOAT_EQ(newest.g, 1280.0f);
    EXPECT_FLOAT_EQ(newest.b, 90.0f);
    EXPECT_FLOAT_EQ(newest.a, 0.75f) << "previous camera slots 21 and 28";
  }
  // frameIndex is a global that outlives the test, so it goes back to 0 for the tests that follow.
  frameIndex = 0;
}

TEST_F(HistoryNodesTest, TemporalResizeClearsTheHistoryAtTheNewSizeAndKeepsItsOwnTarget) {
  // Both outputs are written as ones, so a zero read back after the resize can only come from the
  // history being cleared.
  installFullscreenProgram(PROGRAM_TEMPORAL_ACCUMULATION, R"(#version 430
    layout(location = 0) out vec4 result;
    layout(location = 1) out vec4 nextHistory;
    void main() { result = vec4(1.0); nextHistory = vec4(1.0); })");
  TemporalNode node(1280, 720);
  node.addInput(makeFilledTexture(4, 4, 0, 0, 0, 1));
  node.render(0.0f, 2);
  // A second render lets both textures of the pair take part before the resize; the loop below
  // then checks each of them, not just the newest.
  node.render(0.0f, 2);
  // The new size differs from the node's own in both directions, which separates the history's
  // size from the target and stored width checked at the end.
  node.resize(512, 512);
  for (uint32_t texture : node.historyTextures) {
    int w = 0, h = 0;
    std::vector<float> pixels = readTextureRgba32f(texture, 0, &w, &h);
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 512);
    EXPECT_FLOAT_EQ(pixels[0], 0.0f);
  }
  EXPECT_EQ(node.target->width, 1280);
  EXPECT_EQ(node.width, 1280);
}

TEST_F(HistoryNodesTest, ForgettingStartsTheNextRenderWithAnEmptyHistoryOrState) {
  // Each program counts its renders in the state it keeps; after
  // forgetHistory the count starts again, at the history's own size after a
  // resize (the temporal node keeps its stored size).
  installFullscreenProgram(PROGRAM_TEMPORAL_ACCUMULATION, R"(#version 430
    layout(location = 41, binding = 1) uniform sampler2D history;
    in vec2 uv;
    layout(location = 0) out vec4 result;
    layout(location = 1) out vec4 nextHistory;
    void main() { float past = texture(history, uv).r; result = vec4(past); nextHistory = vec4(past + 1.0); })");
  installFullscreenProgram(PROGRAM_FEEDBACK_GLOW, R"(#version 430
    layout(location = 41, binding = 31) uniform sampler2D previousState;
    in vec2 uv;
    layout(location = 0) out vec4 state;
    void main() { state = vec4(texture(previousState, uv).r + 1.0); })");
  TemporalNode temporal(1280, 720);
  temporal.addInput(makeFilledTexture(4, 4, 0, 0, 0, 1));
  FeedbackNode feedback(1280, 720, PROGRAM_FEEDBACK_GLOW, 1, false, false);
  // Size 0 stands for the round without a resize; the second round repeats the checks on a 256 by
  // 256 history while the feedback node stays at 1280 by 720.
  for (int32_t size : {0, 256}) {
    SCOPED_TRACE(size);
    if (size) temporal.resize(size, size);
    const int32_t w = size ? size : 1280, h = size ? size : 720;
    for (int32_t render = 0; render < 3; ++render) {
      temporal.render(0.0f, 2);
      feedback.render(0.0f, 9);
    }
    // Three renders from an empty history count 0 + 1 + 1 + 1 = 3, which proves there is something
    // to forget.
    EXPECT_FLOAT_EQ(readTexel(temporal.historyTextures[0], 0, w - 1, h - 1).r, 3.0f);
    temporal.forgetHistory();
    feedback.forgetHistory();
    for (uint32_t texture : temporal.historyTextures) {
      EXPECT_FLOAT_EQ(readTexel(texture, 0, 0, 0).r, 0.0f);
      EXPECT_FLOAT_EQ(readTexel(texture, 0, w - 1, h - 1).r, 0.0f) << "cleared over the whole history";
    }
    EXPECT_FLOAT_EQ(readTexel(feedback.target->colourTexture(0), 0, 1279, 719).r, 0.0f) << "the output too";
    // The two programs differ by one here: the temporal one shows the count it read, 0, while the
    // feedback one shows that count plus 1.
    temporal.render(0.0f, 2);
    feedback.render(0.0f, 9);
    EXPECT_FLOAT_EQ(readTexel(temporal.target->colourTexture(0), 0, 640, 360).r, 0.0f) << "no history blended in";
    EXPECT_FLOAT_EQ(readTexel(feedback.target->colourTexture(0), 0, 640, 360).r, 1.0f) << "the first render's count";
    // The render above left a count of 1 in the temporal history. The feedback state also holds 1
    // and keeps it into the next round, which does no harm because it is only read after its own
    // forgetHistory.
    temporal.forgetHistory();
  }
}

TEST_F(HistoryNodesTest, FeedbackNodeSeesThePreviousRendersStateOnUnit31) {
  installFullscreenProgram(PROGRAM_FEEDBACK_GLOW, R"(#version 430
    layout(location = 40, binding = 0) uniform sampler2D glow;
    layout(location = 41, binding = 31) uniform sampler2D previousState;
    layout(location = 800) uniform float step;
    layout(location = 1000) uniform vec2 texel;
    in vec2 uv;
    layout(location = 0) out vec4 state;
    void main() { state = vec4(texture(previousState, uv).r + texture(glow, uv).r, step, 1.0 / texel); })");
  frameDelta = 0.25f;
  for (bool once : {false, true}) {
    SCOPED_TRACE(once);
    FeedbackNode node(1280, 720, PROGRAM_FEEDBACK_GLOW, 1, false, once);
    node.addInput(makeFilledTexture(4, 4, 1.0f, 0, 0, 1));
    // Nodes hold their inputs as texture names, so the output must stay the same texture across
    // renders even though the state alternates; the name is taken before the first render and
    // compared after each one.
    const uint32_t output = node.target->colourTexture(0);
    EXPECT_FLOAT_EQ(readTexel(output, 0, 5, 5).r, 0.0f) << "cleared at construction";
    for (int32_t render = 1; render <= 3; ++render) {
      node.render(0.0f, 9);
      EXPECT_EQ(node.target->colourTexture(0), output);
      Texel seen = readTexel(output, 0, 1279, 719);
      // Each render adds the glow input's 1 to the previous state, giving 1, 2, 3. A render-once
      // node stops after the first, so it stays at 1.
      EXPECT_FLOAT_EQ(seen.r, once ? 1.0f : static_cast<float>(render));
      EXPECT_FLOAT_EQ(seen.g, 0.25f) << "frameDelta at location 800";
      EXPECT_FLOAT_EQ(seen.b, 1280.0f);
      EXPECT_FLOAT_EQ(seen.a, 720.0f);
    }
    EXPECT_FLOAT_EQ(readTexel(node.stateTargets[1]->colourTexture(0), 0, 0, 0).r, once ? 1.0f : 3.0f)
        << "newest state in state target 1";
  }
}

}  // namespace
