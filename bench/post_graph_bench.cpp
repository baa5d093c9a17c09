// Benchmark: the post graph (nodes 1 to 11) at 1280x720 on llvmpipe, fed a
// fixed synthetic frame in node 0, with the show's programs and the
// project's parameters evaluated at a fixed beat. Prints milliseconds per
// node (GPU timer queries) and per frame, and the GPU memory its textures
// hold. --frame-png=<file> also writes the composed
// frame after the benchmark's frames (history and glow settled), to look at;
// --node-pngs=<prefix> writes every node's output 0 (level 0, or level 3 for
// the blur pyramid) as <prefix>NN.png, tone-mapped by x / (1 + x).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/project_reader.h"
#include "bench/texture_memory.h"
#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "gl/gl_entry_table.h"
#include "seam/window.h"
#include "render/image_array.h"
#include "render/pass_profiler.h"
#include "render/render_graph.h"
#include "scenes/scene_graphs.h"
#include "shaders/shader_build_checks.h"
#include "shaders/shader_program_table.h"
#include "shaders/shader_texts.h"
#include "shaders/uniform_bindings.h"
#include "timeline/camera.h"
#include "timeline/scene.h"
#include "timeline/track_eval.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

// A beat inside the flight through the crystal lattice, with the lens
// effects switched on.
constexpr float kBeat = 120.0f;

constexpr int32_t POST_GRAPH_NODES = 12;
const char* const postNodeNames[POST_GRAPH_NODES] = {
    "scene frame",      "particles",         "temporal accumulation", "camera motion blur",
    "bokeh first pass", "bokeh second pass", "chromatic aberration",  "radial blur",
    "blur pyramid",     "feedback glow",     "streaks",               "final composite",
};

RenderGraph* graph = nullptr;
PassProfiler* profiler = nullptr;

void buildPrograms() {
  shaderBuildChecks = true;
  int32_t cursor = 0;
  for (int32_t p = 0; p < SHADER_PROGRAM_COUNT; ++p) {
    shaderPrograms.build(p, cursor);
    recordUniforms(p);
  }
}

void loadParameters() {
  EngineContext& context = EngineContext::instance();
  // Any scene kind will do: the benchmark reads only the parameters.
  context.sceneFactories.push(createEndScene);
  context.sceneFactories.push(createEndScene);
  loadProject(embeddedProject());
  evaluateParams(kBeat);
  placeCamera();
  context.params.previousValues.assign(context.params.values);
}

void makeContextImages() {
  EngineContext& context = EngineContext::instance();
  if (!context.scratchImage) {
    glGenTextures(1, &context.scratchImage);
    glBindTexture(GL_TEXTURE_2D, context.scratchImage);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA32F, 128, 128);
  }
  if (!context.tileCounterImage) {
    glGenTextures(1, &context.tileCounterImage);
    glBindTexture(GL_TEXTURE_2D, context.tileCounterImage);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_R32I, 512, 256);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

// A lit frame: a dim gradient, a grid of bright highlights above 1 (glow,
// bloom and streaks have something to catch) and the distance in alpha
// growing towards the top (motion blur and depth of field read it).
void fillSceneFrame(const RenderTarget& target) {
  const int w = target.width, h = target.height;
  std::vector<float> pixels(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
      float u = static_cast<float>(x) / w, v = static_cast<float>(y) / h;
      bool highlight = (x % 160 < 6) && (y % 120 < 6);
      p[0] = highlight ? 8.0f : 0.05f + 0.3f * u;
      p[1] = highlight ? 6.0f : 0.04f + 0.2f * v;
      p[2] = highlight ? 4.0f : 0.08f + 0.1f * std::sin(20.0f * u);
      p[3] = 2.0f + 60.0f * v;
    }
  }
  for (int32_t i = 0; i < target.colourCount(); ++i) {
    glBindTexture(GL_TEXTURE_2D, target.colourTexture(i));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_FLOAT, pixels.data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

// What the geometry scene sets on the post graph every frame between its
// scene passes and the post graph's render: the layer overlay's image array
// on unit 31, the composite's time and flare arrays, the motion blur's
// previous camera and the aberration's time.
void setSceneUniforms(float time) {
  EngineContext& context = EngineContext::instance();
  ParamTable& params = context.params;
  if (params.value(63) > 0.5f && context.imageArrayCount() > 0) {
    int32_t n = static_cast<int32_t>(std::nearbyint(params.value(53)));
    glActiveTexture(GL_TEXTURE31);
    glBindTexture(GL_TEXTURE_2D_ARRAY, imageArrayTexture(n % context.imageArrayCount()));
    glActiveTexture(GL_TEXTURE0);
  }
  graph->setNodeUniform1f(11, 0, time);
  if (params.values.count > 384) {
    graph->setNodeUniform2fv(11, 900, 8, &params.value(337));
    graph->setNodeUniform2fv(11, 910, 8, &params.value(353));
    graph->setNodeUniform2fv(11, 920, 8, &params.value(369));
  }
  graph->setNodeUniform3fv(3, 11, 1, &params.previous(20));
  graph->setNodeUniform3fv(3, 12, 1, &params.previous(23));
  graph->setNodeUniform3fv(3, 13, 1, &params.previous(26));
  graph->setNodeUniform1f(6, 0, time);
}

void renderFrame(float time) {
  graph->beginFrame();
  setSceneUniforms(time);
  graph->render(time, 1, ALL_NODES);
  glFinish();
  profiler->collect();
}

void BM_PostGraph(benchmark::State& state) {
  profiler->reset();
  float time = kBeat;
  for (auto _ : state) {
    renderFrame(time);
    time += 1.0f / 60.0f;
    ++frameIndex;
  }
  for (int32_t n = 1; n < POST_GRAPH_NODES; ++n)
    state.counters[postNodeNames[n]] = benchmark::Counter(profiler->milliseconds(n));
  state.counters["GPU total ms"] = profiler->totalMilliseconds();
}
BENCHMARK(BM_PostGraph)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void printReport() {
  std::printf("\nPost graph at %dx%d, beat %.0f, %d frames (GPU timer queries, mean per frame):\n", screenWidth,
              screenHeight, kBeat, profiler->frames());
  for (int32_t n = 1; n < POST_GRAPH_NODES; ++n)
    std::printf("  node %2d  %-22s %8.3f ms\n", n, postNodeNames[n], profiler->milliseconds(n));
  std::printf("  total                           %8.3f ms\n", profiler->totalMilliseconds());
  const double mebibytes = static_cast<double>(graphTextureBytes(*graph)) / (1024.0 * 1024.0);
  std::printf("Textures of the post graph's targets (all mip levels): %.1f MiB\n", mebibytes);
  std::printf("Shader build failures: %d\n", shaderBuildFailures);
}

// The composed frame in the bound framebuffer, top row first.
void writeFramePng(const char* path) {
  std::vector<uint8_t> pixels(static_cast<size_t>(screenWidth) * screenHeight * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, screenWidth, screenHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  const int stride = screenWidth * 4;
  stbi_flip_vertically_on_write(1);
  if (!stbi_write_png(path, screenWidth, screenHeight, 4, pixels.data(), stride))
    std::fprintf(stderr, "could not write %s\n", path);
}

void writeNodePngs(const char* prefix) {
  for (int32_t n = 0; n < POST_GRAPH_NODES; ++n) {
    const RenderTarget* target = graph->node(n)->target;
    if (!target) continue;
    const int level = n == 8 ? 3 : 0;
    const int w = target->width >> level, h = target->height >> level;
    std::vector<float> texels(static_cast<size_t>(w) * h * 4);
    glBindTexture(GL_TEXTURE_2D, target->colourTexture(0));
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_FLOAT, texels.data());
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
      float x = (i % 4 == 3) ? 1.0f : texels[i];
      x = std::isfinite(x) && x > 0.0f ? x / (1.0f + x) : 0.0f;
      pixels[i] = static_cast<uint8_t>(255.0f * x + 0.5f);
    }
    char path[512];
    std::snprintf(path, sizeof path, "%s%02d.png", prefix, n);
    stbi_flip_vertically_on_write(1);
    stbi_write_png(path, w, h, 4, pixels.data(), w * 4);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Takes --name=value out of argv; null when absent.
const char* takeOption(int& argc, char** argv, const char* name) {
  const size_t length = std::strlen(name);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], name, length) != 0) continue;
    const char* value = argv[i] + length;
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    return value;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  platformOpenDisplay(screenWidth, displayHeight);
  fetchGlEntryPoints(platformGetProcAddress);
  installGlDebugOutput();
  buildPrograms();
  loadParameters();
  makeContextImages();

  ParticleNode* particles = nullptr;
  graph = buildPostGraph(particles);
  fillSceneFrame(*graph->node(0)->target);
  profiler = new PassProfiler(graph->nodeCount());
  graph->profiler = profiler;

  const char* framePng = takeOption(argc, argv, "--frame-png=");
  const char* nodePngs = takeOption(argc, argv, "--node-pngs=");
  // The driver compiles its shader variants at their first draws: keep that
  // out of the figures.
  for (int32_t frame = 0; frame < 3; ++frame) renderFrame(kBeat);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  printReport();
  if (framePng) {
    renderFrame(kBeat);
    writeFramePng(framePng);
  }
  if (nodePngs) {
    for (int32_t frame = 0; frame < 8; ++frame) renderFrame(kBeat);
    writeNodePngs(nodePngs);
  }
  benchmark::Shutdown();
  return 0;
}
