// load_profile: where the show's loading time and frame time go on this
// driver. Runs the start-up headless like the show (programs, timeline, text
// layers), then the environment map precalculation step by step with the
// wall-clock time of each capture and filter (after glFinish) and the GPU
// time of every scene graph pass during the captures, then the warm-up
// renders of every scene, then optionally timed frames at chosen beats with
// the per-pass GPU time of both graphs. With --levels it also times program environment_filter
// alone per level and filter kind; with --shader-dir it rebuilds environment_filter,
// scene_hall and scene_lattice from the GLSL files of a folder first, so a changed text can be
// measured without rebuilding the show.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include "app/load_sequence.h"
#include "app/load_steps.h"
#include "app/load_tables.h"
#include "app/loading_screen.h"
#include "app/run_demo.h"
#include "app/timeline_start.h"
#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "devkit/frame_capture.h"
#include "gl/gl_entry_table.h"
#include "seam/window.h"
#include "render/environment_map.h"
#include "render/pass_conventions.h"
#include "render/pass_profiler.h"
#include "render/render_graph.h"
#include "shaders/shader_program_table.h"
#include "shaders/shader_texts.h"
#include "shaders/uniform_bindings.h"
#include "shaders/uniform_locations.h"
#include "text/outline_font.h"
#include "text/text_layers.h"
#include "timeline/scene.h"
#include "timeline/timeline.h"
#include "shaders/program_ids.h"
#include "devkit/gl_program.h"
#include "tools/shader_embed/program_files.h"

namespace {
using Clock = std::chrono::steady_clock;

const char* const kSceneNodeNames[9] = {"", "coarse", "gbuffer", "occlusion", "upsample",
                                        "reflect", "firefly", "pyramid", "final"};

struct Options {
  int width = 320;
  int height = 180;
  std::string shaderDir;
  std::vector<float> beats;
  int frames = 3;
  bool levels = false;
  bool warmUp = true;
  bool maps = true;
  bool filterBench = false;
  std::string dumpPath;
  std::string outputDir;
};

// CPU seconds of every thread of the process: llvmpipe's rasterizer threads
// are ours, so this counts the driver's work however busy the machine is.
double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double lastCpuSeconds = 0.0;  // CPU seconds of the last timed() call

// Wall-clock seconds of `work` including the GPU work it queued; its CPU
// seconds go to lastCpuSeconds.
template <typename Work>
double timed(Work work) {
  glFinish();
  Clock::time_point start = Clock::now();
  const double cpuStart = processCpuSeconds();
  work();
  glFinish();
  lastCpuSeconds = processCpuSeconds() - cpuStart;
  return secondsSince(start);
}

void noSwap() {}
void noSleep(uint32_t) {}

// Program `program` rebuilt from the files of `dir` by the folder's stage
// rules (a vertex and a fragment stage).
bool rebuildProgram(int32_t program, const std::string& dir) {
  std::vector<std::string> sources;
  std::vector<std::vector<std::string>> files;
  std::string error;
  if (!shader_files::programSourcesFromFolder(dir, program, sources, files, error) || sources.size() != 2) {
    std::fprintf(stderr, "load_profile: program %d: %s\n", program,
                 error.empty() ? "not a vertex and a fragment stage" : error.c_str());
    return false;
  }
  const GLuint name = buildGlProgram(
      {{GL_VERTEX_SHADER, sources[0], "the vertex stage"}, {GL_FRAGMENT_SHADER, sources[1], "the fragment stage"}},
      &error);
  if (!name) {
    std::fprintf(stderr, "load_profile: program %d: %s\n", program, error.c_str());
    return false;
  }
  shaderPrograms.programNames[program] = name;
  recordUniforms(program);
  return true;
}

bool rebuildFromDir(const std::string& dir) {
  return rebuildProgram(PROGRAM_ENVIRONMENT_FILTER, dir) && rebuildProgram(PROGRAM_SCENE_HALL, dir) &&
         rebuildProgram(PROGRAM_SCENE_LATTICE, dir);
}

void printNodes(const char* what, const PassProfiler& profiler, bool sceneNames) {
  std::printf("  %s, GPU ms per frame over %d:", what, profiler.frames());
  for (int32_t i = 1; i < profiler.nodeCount(); ++i) {
    if (sceneNames && i < 9) {
      std::printf(" %s %.1f", kSceneNodeNames[i], profiler.milliseconds(i));
    } else {
      std::printf(" %d:%.1f", i, profiler.milliseconds(i));
    }
  }
  std::printf("  total %.1f\n", profiler.totalMilliseconds());
}

// Every level filtered as `filter` does it (filterLevel), into a scratch
// cube of the level's size, timed with a GPU query over the level's draws.
void timeFilterLevels(const EnvironmentMap& map, float strength, bool separate, const std::vector<int32_t>& levels,
                      FILE* dump) {
  std::printf("  filter(%.2f, %s) per level, GPU ms for 6 faces:", strength, separate ? "separate" : "from 0");
  GLuint query = 0;
  glGenQueries(1, &query);
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  const uint32_t atlas = newFilterAtlas();
  double total = 0.0, totalCpu = 0.0;
  for (int32_t level : levels) {
    const int32_t size = map.cubeSizes.items[level];
    GLuint scratch = 0;
    glGenTextures(1, &scratch);
    glBindTexture(GL_TEXTURE_CUBE_MAP, scratch);
    for (const CubeFace& face : CUBE_FACES)
      glTexImage2D(face.target, 0, GL_RGBA32F, size, size, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    const uint32_t source = separate ? map.cubeTextures.items[level] : map.cubeTextures.items[0];
    glFinish();
    const double cpuStart = processCpuSeconds();
    glBeginQuery(GL_TIME_ELAPSED, query);
    filterLevel(level, strength, separate, source, scratch, atlas, framebuffer);
    glEndQuery(GL_TIME_ELAPSED);
    GLuint64 ns = 0;
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &ns);
    const double cpuMs = 1000.0 * (processCpuSeconds() - cpuStart);
    const double ms = static_cast<double>(ns) * 1e-6;
    total += ms;
    totalCpu += cpuMs;
    std::printf(" L%d %.0f (cpu %.0f)", level, ms, cpuMs);
    if (dump) {
      std::vector<float> pixels(static_cast<size_t>(size) * size * 4);
      glBindTexture(GL_TEXTURE_CUBE_MAP, scratch);
      glGetTexImage(CUBE_FACES[5].target, 0, GL_RGBA, GL_FLOAT, pixels.data());
      glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
      std::fwrite(pixels.data(), sizeof(float), pixels.size(), dump);
    }
    glDeleteTextures(1, &scratch);
  }
  std::printf("  total %.0f (cpu %.0f)\n", total, totalCpu);
  GLuint atlasName = atlas;
  glDeleteTextures(1, &atlasName);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteQueries(1, &query);
}

const std::vector<int32_t> kAllLevels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// One capture for a real source, then program environment_filter alone at a few levels of
// each filter kind; the results go to `dumpPath` when given, so two texts
// can be compared value by value.
void benchFilter(const Options& o) {
  EnvironmentMap& map = *EngineContext::instance().environmentMap(0);
  map.clearCubes(0, ENVIRONMENT_LEVELS);
  map.capture();
  map.filter(0.02f, false);  // levels with content for the wide kernel
  FILE* dump = o.dumpPath.empty() ? nullptr : std::fopen(o.dumpPath.c_str(), "wb");
  const std::vector<int32_t> levels = {1, 2, 3, 10};
  timeFilterLevels(map, 0.02f, false, levels, dump);
  timeFilterLevels(map, 0.2f, false, levels, dump);
  timeFilterLevels(map, 0.2f, true, levels, dump);
  if (dump) std::fclose(dump);
}

void profileMaps(const Options& o) {
  EngineContext& context = EngineContext::instance();
  PassProfiler sceneProfiler(context.sceneGraph->nodeCount());
  for (int32_t i = 0; i < context.environmentMapCount(); ++i) {
    EnvironmentMap& map = *context.environmentMap(i);
    double cpu[6] = {};
    double prepare = timed([&] {
      map.createTextures();
      map.clearCubes(0, ENVIRONMENT_LEVELS);
    });
    cpu[0] = lastCpuSeconds;
    context.sceneGraph->profiler = &sceneProfiler;
    double capture1 = timed([&] { map.capture(); });
    cpu[1] = lastCpuSeconds;
    sceneProfiler.collect();
    context.sceneGraph->profiler = nullptr;
    double filter1 = timed([&] { map.filter(0.02f, false); });
    cpu[2] = lastCpuSeconds;
    double capture2 = timed([&] { map.capture(); });
    cpu[3] = lastCpuSeconds;
    double filter2 = timed([&] { map.filter(0.2f, false); });
    cpu[4] = lastCpuSeconds;
    if (o.levels) timeFilterLevels(map, 0.2f, true, kAllLevels, nullptr);  // reads the levels filter3 will read
    double filter3 = timed([&] { map.filter(0.2f, true); });
    cpu[5] = lastCpuSeconds;
    std::printf("environment map %d: %.2f s = prepare %.2f, capture %.2f, filter(0.02) %.2f, capture %.2f, "
                "filter(0.2) %.2f, filter(0.2, separate) %.2f\n",
                i, prepare + capture1 + filter1 + capture2 + filter2 + filter3, prepare, capture1, filter1, capture2,
                filter2, filter3);
    std::printf("  cpu s: %.2f = %.2f, %.2f, %.2f, %.2f, %.2f, %.2f\n", cpu[0] + cpu[1] + cpu[2] + cpu[3] + cpu[4] + cpu[5],
                cpu[0], cpu[1], cpu[2], cpu[3], cpu[4], cpu[5]);
    printNodes("first capture (6 faces as one frame)", sceneProfiler, true);
    if (o.levels) {
      timeFilterLevels(map, 0.02f, false, kAllLevels, nullptr);
      timeFilterLevels(map, 0.2f, false, kAllLevels, nullptr);
    }
  }
}

void profileWarmUp() {
  EngineContext& context = EngineContext::instance();
  PassProfiler sceneProfiler(context.sceneGraph->nodeCount());
  PassProfiler postProfiler(context.postGraph->nodeCount());
  context.sceneGraph->profiler = &sceneProfiler;
  context.postGraph->profiler = &postProfiler;
  double total = 0.0, totalCpu = 0.0;
  std::printf("warm-up, s per scene:");
  for (int32_t i = 0; i < context.scenes.count; ++i) {
    Scene* scene = context.scenes.items[i];
    double s = timed([&] {
      for (int32_t r = 0; r < WARM_UP_RENDERS; ++r) {
        scene->renderFrame(0.0f, 0.0f);
        sceneProfiler.collect();
        postProfiler.collect();
      }
    });
    total += s;
    totalCpu += lastCpuSeconds;
    std::printf(" %.2f", s);
  }
  std::printf("  total %.2f (cpu %.2f)\n", total, totalCpu);
  printNodes("scene graph", sceneProfiler, true);
  printNodes("post graph", postProfiler, false);
  context.sceneGraph->profiler = nullptr;
  context.postGraph->profiler = nullptr;
}

// The fastest of the frames per node: on a shared machine the mean drifts
// with the load of others, the minimum much less.
struct FastestNodes {
  std::vector<double> ms;
  void add(const PassProfiler& frame) {
    ms.resize(static_cast<size_t>(frame.nodeCount()), 1e30);
    for (int32_t i = 0; i < frame.nodeCount(); ++i) ms[i] = std::min(ms[i], frame.milliseconds(i));
  }
  void print(const char* what, bool sceneNames) const {
    double total = 0.0;
    std::printf("  %s, fastest GPU ms:", what);
    for (size_t i = 1; i < ms.size(); ++i) {
      total += ms[i];
      if (sceneNames && i < 9) {
        std::printf(" %s %.1f", kSceneNodeNames[i], ms[i]);
      } else {
        std::printf(" %zu:%.1f", i, ms[i]);
      }
    }
    std::printf("  total %.1f\n", total);
  }
};

void profileBeats(const Options& o) {
  EngineContext& context = EngineContext::instance();
  for (float beat : o.beats) {
    PassProfiler sceneProfiler(context.sceneGraph->nodeCount());
    PassProfiler postProfiler(context.postGraph->nodeCount());
    FastestNodes sceneFastest, postFastest;
    double fastestCpu = 1e30, cpuSum = 0.0, wallSum = 0.0;
    for (int k = 0; k < 2; ++k) renderFrameAt(beat);  // first use of this scene's variants
    glFinish();
    context.sceneGraph->profiler = &sceneProfiler;
    context.postGraph->profiler = &postProfiler;
    // Under callgrind --instr-atstart=no only these frames are counted: an
    // instruction count that the load of other processes does not change.
    CALLGRIND_START_INSTRUMENTATION;
    for (int k = 0; k < o.frames; ++k) {
      wallSum += timed([&] { renderFrameAt(beat); });
      cpuSum += lastCpuSeconds;
      fastestCpu = std::min(fastestCpu, lastCpuSeconds);
      sceneProfiler.reset();
      postProfiler.reset();
      sceneProfiler.collect();
      postProfiler.collect();
      sceneFastest.add(sceneProfiler);
      postFastest.add(postProfiler);
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    context.sceneGraph->profiler = nullptr;
    context.postGraph->profiler = nullptr;
    std::printf("beat %.1f at %dx%d: %.1f ms per frame (cpu %.1f, fastest cpu %.1f)\n", beat, o.width, o.height,
                1000.0 * wallSum / o.frames, 1000.0 * cpuSum / o.frames, 1000.0 * fastestCpu);
    if (!o.outputDir.empty()) {
      char name[64];
      std::snprintf(name, sizeof name, "/beat_%06.2f.png", beat);
      writePng(o.outputDir + name, readScreen(o.width, o.height));
    }
    sceneFastest.print("scene graph", true);
    postFastest.print("post graph", false);
  }
}

bool parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--levels") {
      o.levels = true;
    } else if (a == "--no-warm-up") {
      o.warmUp = false;
    } else if (a == "--filter-bench") {
      o.filterBench = true;
    } else if (v && a == "--out") {
      o.outputDir = v;
      ++i;
    } else if (v && a == "--dump") {
      o.dumpPath = v;
      ++i;
    } else if (a == "--no-maps") {
      o.maps = false;
    } else if (v && a == "--size" && std::sscanf(v, "%dx%d", &o.width, &o.height) == 2) {
      ++i;
    } else if (v && a == "--shader-dir") {
      o.shaderDir = v;
      ++i;
    } else if (v && a == "--frames") {
      o.frames = std::atoi(v);
      ++i;
    } else if (v && a == "--beats") {
      std::stringstream list(v);
      std::string item;
      while (std::getline(list, item, ',')) o.beats.push_back(std::strtof(item.c_str(), nullptr));
      ++i;
    } else {
      std::fprintf(stderr,
                   "usage: load_profile [--size WxH] [--shader-dir DIR] [--levels] [--no-maps] [--no-warm-up]\n"
                   "                    [--beats B1,B2,...] [--frames N] [--out DIR]\n"
                   "                    [--filter-bench [--dump PATH]]\n");
      return false;
    }
  }
  return o.width > 0 && o.height > 0 && o.frames > 0;
}
}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Options o;
  if (!parseOptions(argc, argv, o)) return 2;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (chdir(SHOW_DATA_DIR) != 0) {
    std::fprintf(stderr, "load_profile: cannot enter %s\n", SHOW_DATA_DIR);
    return 2;
  }
  screenWidth = o.width;
  screenHeight = o.height;
  displayHeight = o.height;
  loadingScreen.swap = noSwap;
  loadingScreen.sleep = noSleep;
  openShowDisplay();

  // Every row of the show's load-step table in its order, timed; the two
  // long ones are taken apart by their profilers instead.
  const LoadOptions load;
  for (const LoadStep& step : loadSteps) {
    const Clock::time_point start = Clock::now();
    switch (step.id) {
      case LOAD_ENVIRONMENT_MAPS:
        createEnvironmentMapTextures();
        if (o.filterBench) {
          benchFilter(o);
          return 0;
        }
        if (o.maps) profileMaps(o);
        break;
      case LOAD_WARM_UP:
        if (o.warmUp) profileWarmUp();
        break;
      default:
        step.work(load);
        break;
    }
    std::printf("%s %.2f s\n", step.name, secondsSince(start));
    if (step.id == LOAD_SHADER_BUILD && !o.shaderDir.empty()) {
      const Clock::time_point rebuilt = Clock::now();
      if (!rebuildFromDir(o.shaderDir)) return 1;
      std::printf("environment_filter, scene_hall, scene_lattice rebuilt from %s in %.2f s\n", o.shaderDir.c_str(),
                  secondsSince(rebuilt));
    }
  }
  profileBeats(o);
  return 0;
}
