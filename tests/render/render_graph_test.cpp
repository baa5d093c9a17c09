// The render graph: automatic edges, rewiring, evaluation ranges, the
// render-once rule, the engine uniforms of a pass, size following and the
// per-node uniform setters.
#include <gtest/gtest.h>

#include <vector>

#include "core/demo_globals.h"
#include "gl/gl_entry_table.h"
#include "render/pass_profiler.h"
#include "render/render_graph.h"
#include "render/shader_pass_node.h"
#include "shaders/program_ids.h"
#include "tests/render/test_programs.h"
#include "devkit/gl_fixture.h"

namespace {

// Records its evaluations, the framebuffer bound when it ran and resizes.
class RecordingNode : public RenderNode {
 public:
  // The log is borrowed and may be shared by several nodes, so its entries give the order of
  // evaluation across the graph. It has to outlive the last render.
  explicit RecordingNode(std::vector<int32_t>* log) : RenderNode(1280, 720, 1.0f, 1, false, false, false), log(log) {}
  // Draws nothing and binds nothing, so the framebuffer it records is the one the graph had left
  // bound when it reached this node.
  void render(float, int32_t index) override {
    log->push_back(index);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebufferAtRender);
  }
  // Counts the call and still passes it on, so the node follows the new size like an ordinary one.
  void resize(int32_t w, int32_t h) override {
    ++resizes;
    RenderNode::resize(w, h);
  }
  std::vector<int32_t>* log;
  // GL never reports a negative framebuffer name, so -1 means the node has not been rendered.
  GLint framebufferAtRender = -1;
  int32_t resizes = 0;
};

GLint currentFramebuffer() {
  GLint name = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
  return name;
}

// Clears a single colour attachment to a chosen value. glClearBufferfv takes the draw buffer
// index, so the target's other textures keep their contents, which glClear would not allow.
void clearColourTexture(RenderTarget& target, int32_t i, float r, float g, float b, float a) {
  target.bindForDrawing();
  GLfloat colour[4] = {r, g, b, a};
  glClearBufferfv(GL_COLOR, i, colour);
  target.unbindAndRestore();
}

// The table slots the test programs take, each with its slot's parameter
// bindings; node 0's pass always names program environment_filter.
constexpr int32_t kDestinationProgram = PROGRAM_ENVIRONMENT_FILTER;
constexpr int32_t kProbeProgram = PROGRAM_PARTICLE_FIELD;
constexpr int32_t kUniformsProgram = PROGRAM_FEEDBACK_GLOW;
constexpr int32_t kTimeProgram = PROGRAM_GAUSSIAN_BLUR;

class RenderGraphTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    screenWidth = 1280;
    screenHeight = 720;
    glViewport(0, 0, 1280, 720);
    ensureParamSlots();
    installFullscreenProgram(kDestinationProgram, R"(#version 430
      layout(location = 0) out vec4 colour;
      void main() { colour = vec4(0.125); })");
    // Red of unit 0 and green of unit 1: shows which texture sits on which unit.
    installFullscreenProgram(kProbeProgram, R"(#version 430
      layout(location = 40, binding = 0) uniform sampler2D unit0;
      layout(location = 41, binding = 1) uniform sampler2D unit1;
      layout(location = 7) uniform float seven;
      layout(location = 900) uniform vec2 pairs[8];
      layout(location = 20) uniform vec3 triple;
      in vec2 uv;
      layout(location = 0) out vec4 colour;
      layout(location = 1) out vec4 extra;
      void main() {
        colour = vec4(texture(unit0, uv).r, texture(unit1, uv).g, 0.0, 1.0);
        extra = vec4(seven, pairs[7].y, triple.z, 1.0);
      })");
    // Echoes the engine uniforms of a pass into its two outputs, so they can be read back as
    // texels.
    installFullscreenProgram(kUniformsProgram, R"(#version 430
      layout(location = 0) uniform float time;
      layout(location = 1000) uniform vec2 texel;
      layout(location = 1002) uniform float passScale;
      layout(location = 1013) uniform int frame;
      layout(location = 1023) uniform float nodeIndex;
      layout(location = 0) out vec4 colour;
      layout(location = 1) out vec4 more;
      void main() {
        colour = vec4(texel, passScale, time);
        more = vec4(float(frame), nodeIndex, 0.0, 1.0);
      })");
    installFullscreenProgram(kTimeProgram, R"(#version 430
      layout(location = 0) uniform float time;
      layout(location = 0) out vec4 colour;
      void main() { colour = vec4(time); })");
  }
  // The size-following test changes the global screen size, and restoring it here also covers a
  // test that leaves early through a failed ASSERT.
  void TearDown() override {
    screenWidth = 1280;
    screenHeight = 720;
    GlTest::TearDown();
  }
};

// The number of automatic inputs follows the outputs of the node before, not the new node's own: a
// has 3 outputs but gets 2 inputs from node 0, and c has 2 but gets 1 from b.
TEST_F(RenderGraphTest, NewNodesSampleEveryOutputOfThePreviousNode) {
  RenderGraph graph(64, 32, 2, false);
  int32_t a = graph.addPass(kProbeProgram, 1.0f, 3, false, false, false);
  int32_t b = graph.addPass(kProbeProgram, 1.0f, 1, false, false, false);
  int32_t c = graph.addPass(kProbeProgram, 1.0f, 2, false, false, false);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(c, 3);
  struct Case {
    int32_t node, previous, count;
  };
  for (Case k : {Case{a, 0, 2}, Case{b, a, 3}, Case{c, b, 1}}) {
    SCOPED_TRACE(k.node);
    const DynArray<uint32_t>& inputs = graph.node(k.node)->inputs;
    ASSERT_EQ(inputs.count, k.count);
    for (int32_t i = 0; i < k.count; ++i) EXPECT_EQ(inputs[i], graph.node(k.previous)->target->colourTexture(i));
  }
  EXPECT_EQ(graph.node(0)->inputs.count, 0);
  EXPECT_NE(graph.node(0)->target->depthTexture, 0u) << "node 0 has depth";
}

TEST_F(RenderGraphTest, ClearInputsThenConnectPutsTexturesOnUnitsInCallOrder) {
  RenderGraph graph(64, 32, 1, false);
  int32_t a = graph.addPass(kProbeProgram, 1.0f, 1, false, false, false);
  int32_t b = graph.addPass(kProbeProgram, 1.0f, 2, false, false, false);
  // Node 0 is pure red and node a pure green, while the probe shows red of unit 0 and green of
  // unit 1. Only the order 0, a gives 1 and 1; swapped units would give 0 and 0.
  clearColourTexture(*graph.node(0)->target, 0, 1.0f, 0.0f, 0.0f, 1.0f);
  clearColourTexture(*graph.node(a)->target, 0, 0.0f, 1.0f, 0.0f, 1.0f);
  // Drops the automatic edge from a. Otherwise a would stay on unit 0 and node 0 would land on
  // unit 1.
  graph.clearInputs(b);
  graph.connect(0, b, 0);
  graph.connect(a, b, 0);
  // The repeated connect is deliberate: the same texture may sit on two units, and a composite
  // that lists a source twice relies on its later inputs keeping their units.
  graph.connect(a, b, 0);
  const DynArray<uint32_t>& inputs = graph.node(b)->inputs;
  ASSERT_EQ(inputs.count, 3);
  EXPECT_EQ(inputs[0], graph.node(0)->target->colourTexture(0));
  EXPECT_EQ(inputs[1], graph.node(a)->target->colourTexture(0));
  EXPECT_EQ(inputs[2], inputs[1]) << "connect appends, never replaces";

  // The end of the range is exclusive, so only b is evaluated and the colours cleared into node 0
  // and a are still there to be sampled.
  graph.render(0.0f, b, b + 1);
  Texel seen = readTexel(graph.node(b)->target->colourTexture(0), 0, 3, 3);
  EXPECT_FLOAT_EQ(seen.r, 1.0f) << "node 0 on unit 0";
  EXPECT_FLOAT_EQ(seen.g, 1.0f) << "node a on unit 1";
}

TEST_F(RenderGraphTest, RenderEvaluatesTheClampedRangeAndEndsNode0OnlyFromNode1) {
  struct Case {
    int32_t first, last;
    std::vector<int32_t> rendered;
    bool endsNode0;
  };
  // Starting at 0 evaluates the same nodes as starting at 1, because node 0 is skipped, but it
  // leaves node 0's pass open. A range that ends before it starts evaluates nothing.
  const std::vector<Case> cases = {
      {1, ALL_NODES, {1, 2, 3, 4, 5, 6, 7}, true},
      {0, 8, {1, 2, 3, 4, 5, 6, 7}, false},
      {5, 3, {}, false},
      {3, 6, {3, 4, 5}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "render(t, " << c.first << ", " << c.last << ")");
    // Declared before the graph, so it is destroyed after the nodes that point to it.
    std::vector<int32_t> log;
    RenderGraph graph(1280, 720, 1, false);
    for (int i = 1; i < 8; ++i) graph.addNode(new RecordingNode(&log));
    const GLint node0 = static_cast<GLint>(graph.node(0)->target->framebuffer.name);
    // Binds node 0's framebuffer and leaves it bound, as a scene needs while it draws its
    // geometry.
    graph.beginFrame();
    ASSERT_EQ(currentFramebuffer(), node0);
    graph.render(1.0f, c.first, c.last);
    EXPECT_EQ(log, c.rendered);
    EXPECT_EQ(currentFramebuffer(), c.endsNode0 ? 0 : node0);
    if (!c.rendered.empty()) {
      auto* firstNode = static_cast<RecordingNode*>(graph.node(c.rendered[0]));
      // Node 0's pass must already have ended when the first node runs, not only by the time
      // render returns, or that node could sample textures still attached to the bound
      // framebuffer.
      EXPECT_EQ(firstNode->framebufferAtRender, c.endsNode0 ? 0 : node0);
    }
    // In these cases render left node 0 bound, so its pass is closed by hand before the graph goes
    // out of scope.
    if (!c.endsNode0) graph.node(0)->endPass();
  }
}

TEST_F(RenderGraphTest, RenderOncePassKeepsItsFirstResult) {
  for (bool once : {true, false}) {
    SCOPED_TRACE(once);
    RenderGraph graph(64, 32, 1, false);
    int32_t pass = graph.addPass(kTimeProgram, 1.0f, 1, false, once, false);
    graph.render(1.0f, 1, ALL_NODES);
    graph.render(2.0f, 1, ALL_NODES);
    // The program writes the time it is given, so the colour tells which render drew last: 1 if
    // the second was skipped, 2 if it ran.
    EXPECT_FLOAT_EQ(readTexel(graph.node(pass)->target->colourTexture(0), 0, 0, 0).r, once ? 1.0f : 2.0f);
    EXPECT_TRUE(graph.node(pass)->hasRendered);
  }
}

TEST_F(RenderGraphTest, MipmappedPassHasItsWholeChainAfterEveryRender) {
  RenderGraph graph(64, 32, 1, false);
  int32_t pass = graph.addPass(kTimeProgram, 1.0f, 1, true, false, false);
  // The second time value catches a chain built only once: level 0 would then hold 2.5 while the
  // upper levels kept 1.
  for (float time : {1.0f, 2.5f}) {
    graph.render(time, pass, pass + 1);
    // A 64 by 32 texture has levels 0 to 6, the last being 1x1. The picture is a single colour, so
    // averaging leaves the same value at each level.
    for (int32_t level : {1, 3, 6})
      EXPECT_FLOAT_EQ(readTexel(graph.node(pass)->target->colourTexture(0), level, 0, 0).r, time);
  }
}

TEST_F(RenderGraphTest, PassSetsTexelSizeScaleFrameAndTimeAndItsIndexOnRequest) {
  struct Case {
    float scale;
    int32_t width, height;
    bool sendsIndex;
  };
  // A global read by the pass; 42 stands apart from the default, and it is set back to 0 at the
  // end.
  frameIndex = 42;
  // Uniforms keep their values in the program: the case without the index
  // comes first.
  for (Case c : {Case{3.0f, 427, 240, false}, Case{4.0f, 320, 180, true}, Case{1.0f, 1280, 720, true}}) {
    SCOPED_TRACE(c.scale);
    RenderGraph graph(1280, 720, 1, false);
    // Serves only to push the pass under test to index 2, so the index it sends cannot be mistaken
    // for the uniform's default of 0 or for the first added pass.
    graph.addPass(kProbeProgram, 1.0f, 1, false, false, false);
    int32_t pass = graph.addPass(kUniformsProgram, c.scale, 2, false, false, false);
    graph.node(pass)->sendsNodeIndex = c.sendsIndex;
    RenderTarget& target = *graph.node(pass)->target;
    EXPECT_EQ(target.width, c.width);
    EXPECT_EQ(target.height, c.height);
    graph.render(3.5f, pass, pass + 1);
    Texel first = readTexel(target.colourTexture(0), 0, 1, 1);
    // The texel size comes from the unrounded division. At scale 3 the target is 427 wide, yet the
    // pass gets 1 / 426.67 and not 1 / 427.
    EXPECT_FLOAT_EQ(first.r, 1.0f / (1280.0f / c.scale));
    EXPECT_FLOAT_EQ(first.g, 1.0f / (720.0f / c.scale));
    EXPECT_FLOAT_EQ(first.b, c.scale);
    EXPECT_FLOAT_EQ(first.a, 3.5f);
    Texel second = readTexel(target.colourTexture(1), 0, 1, 1);
    EXPECT_FLOAT_EQ(second.r, 42.0f);
    // A uniform that was never set reads 0, which holds only while no earlier case has sent an
    // index to this program.
    EXPECT_FLOAT_EQ(second.g, c.sendsIndex ? 2.0f : 0.0f);
  }
  frameIndex = 0;
}

TEST_F(RenderGraphTest, PassWithoutProgramUsesProgram0UntilOneIsSet) {
  RenderGraph graph(64, 32, 1, false);
  int32_t pass = graph.addPassWithoutProgram(1.0f, 1, false, false, false);
  graph.render(0.0f, pass, pass + 1);
  // 0.125 is what the test program in the environment filter slot writes, so the pass drew with
  // that program.
  EXPECT_FLOAT_EQ(readTexel(graph.node(pass)->target->colourTexture(0), 0, 0, 0).r, 0.125f);
  // The program of an existing node can be changed between renders; its target and place in the
  // graph stay as they are.
  graph.setNodeProgram(pass, kTimeProgram);
  EXPECT_EQ(graph.node(pass)->programIndex(), kTimeProgram);
  graph.render(6.0f, pass, pass + 1);
  EXPECT_FLOAT_EQ(readTexel(graph.node(pass)->target->colourTexture(0), 0, 0, 0).r, 6.0f);
}

TEST_F(RenderGraphTest, SyncSizeResizesEveryNodeOnlyWhenTheScreenSizeChanges) {
  std::vector<int32_t> log;
  RenderGraph graph(1280, 720, 1, false);
  auto* recording = new RecordingNode(&log);
  graph.addNode(recording);
  int32_t quarter = graph.addPass(kProbeProgram, 4.0f, 1, false, false, false);
  struct Step {
    int32_t screenWidth, screenHeight, resizes, quarterWidth, quarterHeight;
  };
  // The second 512 step must not resize again, as that would rebuild targets without need. Going
  // back to 1280x720 counts as a change, so the total ends at 2.
  for (Step s : {Step{1280, 720, 0, 320, 180}, Step{512, 512, 1, 128, 128}, Step{512, 512, 1, 128, 128},
                 Step{1280, 720, 2, 320, 180}}) {
    screenWidth = s.screenWidth;
    screenHeight = s.screenHeight;
    graph.beginFrame();
    // The range from 1 to 1 is empty, so no node draws and the step tests only how the graph
    // follows the screen size.
    graph.render(0.0f, 1, 1);
    EXPECT_EQ(recording->resizes, s.resizes);
    // The scale is kept and applied to the new size, so 512 / 4 gives 128; a node that remembered
    // only its first size would stay at 320.
    EXPECT_EQ(graph.node(quarter)->target->width, s.quarterWidth);
    EXPECT_EQ(graph.node(quarter)->target->height, s.quarterHeight);
    EXPECT_EQ(graph.node(0)->target->width, s.screenWidth);
    EXPECT_EQ(graph.width, s.screenWidth);
  }
}

TEST_F(RenderGraphTest, NodeUniformSettersReachTheNodesProgramOnlyWhereItHasTheLocation) {
  RenderGraph graph(64, 32, 1, false);
  int32_t pass = graph.addPass(kProbeProgram, 1.0f, 2, false, false, false);
  int32_t other = graph.addPass(kTimeProgram, 1.0f, 1, false, false, false);
  float pairs[16] = {};
  // Eight vec2 take 16 floats, and the last one is pairs[7].y in the shader. A count taken as
  // floats instead of vectors would stop short of it.
  pairs[15] = 0.75f;
  // Only the last component is set, so the shader's triple.z shows that all three floats arrived.
  float triple[3] = {0.0f, 0.0f, 0.5f};
  // Set before the render: the value stays in the program object, so the later draw still sees it.
  graph.setNodeUniform1f(pass, 7, 0.25f);
  graph.setNodeUniform2fv(pass, 900, 8, pairs);
  graph.setNodeUniform3fv(pass, 20, 1, triple);
  // The time program has none of these: nothing is set, no GL error.
  graph.setNodeUniform1f(other, 7, 9.0f);
  // These array setters, like the single float above, are called for a node whose program lacks
  // the location, and must do nothing.
  graph.setNodeUniform2fv(other, 900, 8, pairs);
  graph.setNodeUniform3fv(other, 20, 1, triple);
  // The probe writes the three values to its second output, which is why the pass was added with
  // two outputs and texture 1 is read.
  graph.render(0.0f, pass, pass + 1);
  Texel extra = readTexel(graph.node(pass)->target->colourTexture(1), 0, 0, 0);
  EXPECT_FLOAT_EQ(extra.r, 0.25f);
  EXPECT_FLOAT_EQ(extra.g, 0.75f);
  EXPECT_FLOAT_EQ(extra.b, 0.5f);
}

TEST_F(RenderGraphTest, ProfilerTimesEveryRenderedNodeAndOnlyThose) {
  RenderGraph graph(1280, 720, 1, false);
  for (int i = 0; i < 3; ++i) graph.addPass(kTimeProgram, 1.0f, 1, false, false, false);
  // Built after the passes were added, so its size of 4 covers node 0 and the three passes.
  PassProfiler profiler(graph.nodeCount());
  graph.profiler = &profiler;
  for (int frame = 0; frame < 2; ++frame) {
    // Starting at 2 leaves node 1 out, so its time must stay exactly 0 while the others gather
    // time.
    graph.render(0.0f, 2, ALL_NODES);
    // Called once per frame after the render; two rounds make two frames.
    profiler.collect();
  }
  EXPECT_EQ(profiler.frames(), 2);
  EXPECT_EQ(profiler.milliseconds(1), 0.0) << "not rendered";
  EXPECT_GT(profiler.milliseconds(2), 0.0);
  EXPECT_GT(profiler.milliseconds(3), 0.0);
  EXPECT_DOUBLE_EQ(profiler.totalMilliseconds(), profiler.milliseconds(2) + profiler.milliseconds(3));
  // Reset clears the gathered times, so a new measurement does not include earlier frames.
  profiler.reset();
  EXPECT_EQ(profiler.milliseconds(2), 0.0);
}

}  // namespace
