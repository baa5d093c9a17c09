// Benchmark: one full frame of the show at 1280x720 on llvmpipe for each
// scene program (25, the hall, at beat 30; 26, the lattice, at beat 85),
// with the GPU time of every scene graph pass (timer queries of the pass
// profiler) and the post graph's total. Then, with an instrumented copy of
// the program whose iteration diagnostic writes one counter per pixel, the
// mean march iterations per pixel of the G-buffer pass and the share of
// pixels that used up the budget. The environment maps are created but not
// captured unless --capture is given (the capture takes minutes here and
// changes what the passes cost very little).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/load_sequence.h"
#include "app/load_tables.h"
#include "app/project_reader.h"
#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "devkit/frame_capture.h"
#include "devkit/gl_program.h"
#include "gl/gl_entry_table.h"
#include "seam/window.h"
#include "render/environment_map.h"
#include "render/pass_profiler.h"
#include "render/render_graph.h"
#include "scenes/geometry_scene.h"
#include "shaders/program_ids.h"
#include "shaders/shader_program_table.h"
#include "shaders/shader_texts.h"
#include "shaders/uniform_bindings.h"
#include "timeline/param_slots.h"
#include "timeline/scene.h"

namespace {

// Times a show frame at a fixed beat, then counts how many march iterations it took. main() builds
// the whole engine state once through setUp(), and each registered benchmark then runs
// sceneProgramFrame(), which calls timedFrames() first and measureMarch() second. The two halves
// share the engine context, the program table and the two profilers. measureMarch() swaps an
// instrumented program, a counter image and a view value into that state and puts the originals
// back, so that the next benchmark starts from the normal setup.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int32_t kViewSlot = SLOT_DIAGNOSTIC_VIEW;      // diagnostic view selector
constexpr int32_t kBudgetSlot = SLOT_MARCH_ITERATIONS;  // iteration budget of the main march
constexpr float kIterationView = 9.0f;
// Indexed by the profiler's node index. Entry 0 is blank because the loops that use the names
// start at 1; the table has to cover every node of the scene graph.
const char* const kSceneNodeNames[9] = {"",        "coarse",     "gbuffer", "occlusion", "upsample",
                                        "reflect", "firefly",    "pyramid", "final"};

bool captureMaps = false;
PassProfiler* sceneProfiler = nullptr;
PassProfiler* postProfiler = nullptr;

void setUp() {
  // The final 0 keeps a driver already set in the environment. This has to come before the display
  // is opened.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (chdir(SHOW_DATA_DIR) != 0) std::fprintf(stderr, "cannot enter %s\n", SHOW_DATA_DIR);
  screenWidth = kWidth;
  screenHeight = kHeight;
  displayHeight = kHeight;
  platformOpenDisplay(kWidth, kHeight);
  fetchGlEntryPoints(platformGetProcAddress);
  int32_t cursor = 0;
  for (int32_t p = 0; p < SHADER_PROGRAM_COUNT; ++p) {
    shaderPrograms.build(p, cursor);
    // Uniform locations belong to one linked program, so they are recorded after each build, and
    // again whenever an entry of the program table changes.
    recordUniforms(p);
  }
  EngineContext& context = EngineContext::instance();
  context.sceneFactories.push(createGeometryScene);
  context.sceneFactories.push(createEndScene);
  loadProject(embeddedProject());
  for (int32_t i = 0; i < context.scenes.count; ++i) context.scenes.items[i]->precalc();
  createSharedImages();
  context.blankEnvironmentMap = new EnvironmentMap();
  context.blankEnvironmentMap->createTextures();
  for (int32_t i = 0; i < environmentMapTableCount; ++i) {
    EnvironmentMap* map = new EnvironmentMap();
    map->setCapture(environmentMapTable[i].captureTime, environmentMapTable[i].capturePosition);
    context.addEnvironmentMap(map);
    map->createTextures();
    if (captureMaps) map->captureAndFilter();
  }
  // Sized by the graphs' node counts, so this waits until the project is loaded. Both profilers
  // live until the process ends.
  sceneProfiler = new PassProfiler(context.sceneGraph->nodeCount());
  postProfiler = new PassProfiler(context.postGraph->nodeCount());
}

// The parameter whose initial value feeds a slot (evaluation resets every
// slot to it each frame).
float* initialValueOf(int32_t slot) {
  ParamTable& params = EngineContext::instance().params;
  for (int32_t i = 0; i < params.descriptors.count; ++i) {
    ParamDescriptor& d = params.descriptor(i);
    // A descriptor covers the slots from firstSlot up to, but not including, firstSlot +
    // componentCount. With firstSlot 10 and 3 components, slot 12 gives initial value 2, and slot
    // 13 belongs to another descriptor.
    if (d.firstSlot <= slot && slot < d.firstSlot + d.componentCount) return &d.initialValues.items[slot - d.firstSlot];
  }
  return nullptr;
}

void timedFrames(benchmark::State& state, float beat) {
  EngineContext& context = EngineContext::instance();
  for (int k = 0; k < 3; ++k) renderFrameAt(beat);  // compile and settle first
  // Drains the warm-up frames' GPU work so that none of it falls into the first timed frame.
  glFinish();
  sceneProfiler->reset();
  postProfiler->reset();
  context.sceneGraph->profiler = sceneProfiler;
  context.postGraph->profiler = postProfiler;
  for (auto _ : state) {
    renderFrameAt(beat);
    // Makes the measured time include the rendering itself and not just the issuing of commands;
    // the timer queries have also finished by the time they are collected.
    glFinish();
    sceneProfiler->collect();
    postProfiler->collect();
  }
  // Detached so that the extra frame of measureMarch() leaves the figures alone;
  // sceneProgramFrame() still prints from them afterwards.
  context.sceneGraph->profiler = nullptr;
  context.postGraph->profiler = nullptr;
  for (int32_t i = 1; i < sceneProfiler->nodeCount(); ++i) {
    state.counters[std::string("ms_") + std::to_string(i) + "_" + kSceneNodeNames[i]] = sceneProfiler->milliseconds(i);
  }
  state.counters["ms_scene_graph"] = sceneProfiler->totalMilliseconds();
  state.counters["ms_post_graph"] = postProfiler->totalMilliseconds();
}

// Program `program` rebuilt with its iteration diagnostic writing one
// counter per pixel instead of one per 4x8 tile.
bool installPerPixelCounter(int32_t program, const char* fragment) {
  std::string text = fragment;
  const std::string tile = "ivec2(gl_FragCoord.xy) / ivec2(4, 8)";
  // Needs the exact spelling of the expression in the shader text, and only the first match is
  // replaced. Pixel (9, 17) used to count in tile (2, 2) and now counts in texel (9, 17). Without
  // a match the program table stays as it was.
  size_t at = text.find(tile);
  if (at == std::string::npos) return false;
  text.replace(at, tile.size(), "ivec2(gl_FragCoord.xy)");
  std::string error;
  const GLuint name = buildGlProgram(
      {{GL_VERTEX_SHADER, shaderFullscreenB, "the vertex stage"}, {GL_FRAGMENT_SHADER, text, "the fragment stage"}},
      &error);
  if (!name) return false;
  shaderPrograms.programNames[program] = name;
  recordUniforms(program);
  return true;
}

struct MarchFigures {
  double meanIterations;
  double exhaustedShare;
  int budget;
};

MarchFigures measureMarch(int32_t program, const char* fragment, float beat) {
  // The negative values mean "not measured" and are returned when the instrumented program can't
  // be installed.
  MarchFigures figures{-1.0, -1.0, 0};
  EngineContext& context = EngineContext::instance();
  const GLuint original = shaderPrograms.programNames[program];
  if (!installPerPixelCounter(program, fragment)) return figures;
  GLuint counters = 0;
  glGenTextures(1, &counters);
  glBindTexture(GL_TEXTURE_2D, counters);
  glTexStorage2D(GL_TEXTURE_2D, 1, GL_R32I, kWidth, kHeight);
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, counters, 0);
  const GLint zero[4] = {0, 0, 0, 0};
  // New texture storage has undefined contents, so pixels that the shader never writes must be set
  // to zero first. The framebuffer exists only for this clear, which uses the integer variant to
  // suit the R32I format.
  glClearBufferiv(GL_COLOR, 0, zero);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  const uint32_t tileCounters = context.tileCounterImage;
  float* view = initialValueOf(kViewSlot);
  const float savedView = *view;
  context.tileCounterImage = counters;
  *view = kIterationView;
  renderFrameAt(beat);
  glFinish();
  *view = savedView;
  context.tileCounterImage = tileCounters;
  // Read after the frame, when the slot holds the budget evaluated for this beat.
  figures.budget = static_cast<int>(context.params.values.items[kBudgetSlot]);

  std::vector<int32_t> iterations(static_cast<size_t>(kWidth) * kHeight);
  glBindTexture(GL_TEXTURE_2D, counters);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RED_INTEGER, GL_INT, iterations.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  double sum = 0.0;
  size_t exhausted = 0;
  for (int32_t n : iterations) {
    sum += n;
    // Reaching the budget counts as exhausted. Of the 921600 pixels, 9216 such pixels give a share
    // of 0.01, printed as 1.00%.
    if (n >= figures.budget) ++exhausted;
  }
  figures.meanIterations = sum / static_cast<double>(iterations.size());
  figures.exhaustedShare = static_cast<double>(exhausted) / static_cast<double>(iterations.size());
  shaderPrograms.programNames[program] = original;
  recordUniforms(program);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &counters);
  return figures;
}

void sceneProgramFrame(benchmark::State& state, int32_t program, const char* fragment, float beat) {
  // Timing comes first, while the normal program is still installed, so the counter writes of the
  // instrumented one cost nothing here.
  timedFrames(state, beat);
  MarchFigures march = measureMarch(program, fragment, beat);
  state.counters["march_mean_iterations"] = march.meanIterations;
  state.counters["march_budget"] = march.budget;
  state.counters["march_exhausted_share"] = march.exhaustedShare;
  std::printf("program %d at beat %.0f: scene graph %.1f ms (", program, beat, sceneProfiler->totalMilliseconds());
  for (int32_t i = 1; i < sceneProfiler->nodeCount(); ++i) {
    std::printf("%s%s %.1f", i > 1 ? ", " : "", kSceneNodeNames[i], sceneProfiler->milliseconds(i));
  }
  std::printf("), post graph %.1f ms; G-buffer march: %.1f iterations per pixel of %d, %.2f%% used them all\n",
              postProfiler->totalMilliseconds(), march.meanIterations, march.budget, 100.0 * march.exhaustedShare);
}

void BM_HallFrame(benchmark::State& state) { sceneProgramFrame(state, PROGRAM_SCENE_HALL, shaderFragment25, 30.0f); }
void BM_LatticeFrame(benchmark::State& state) {
  sceneProgramFrame(state, PROGRAM_SCENE_LATTICE, shaderFragment26, 85.0f);
}

// A fixed iteration count spares the library's search for one, which would repeat the warm-up and
// the march measurement. Real time is used because llvmpipe renders on worker threads that the
// main thread's CPU time leaves out.
BENCHMARK(BM_HallFrame)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LatticeFrame)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    // Taken out before the benchmark library parses the rest; argv[0] stays in the list as the
    // library expects.
    if (std::strcmp(argv[i], "--capture") == 0) {
      captureMaps = true;
    } else {
      rest.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  setUp();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
