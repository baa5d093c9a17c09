// The whole show frame (the main loop's frame: clock, timeline, every
// scene's rendering of both graphs, the parameter copy, the swap) after the show's own
// start-up on the headless context, with the heap allocations made per
// frame counted through a wrapper around the engine heap (the binary links
// with --wrap for heapAlloc and heapRealloc). A first pass over the whole
// show lets every scene make what it makes on its first frames; the timed
// pass then steps through the whole show again and reports the allocations
// per steady-state frame (the goal is 0). Slow on llvmpipe: the start-up
// takes minutes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <execinfo.h>

#include <cstddef>
#include <cstdlib>

#include "app/loading_screen.h"
#include "app/main_loop.h"
#include "app/run_demo.h"
#include "audio/music_player.h"
#include "core/demo_globals.h"
#include "devkit/frame_capture.h"

namespace {
size_t allocations = 0;
// With SHOW_FRAME_BENCH_TRACE set, every allocation of the timed pass prints
// its call stack (to find what allocates).
bool tracing = false;
void traceAllocation() {
  if (!tracing) return;
  void* frames[24];
  int n = backtrace(frames, 24);
  backtrace_symbols_fd(frames, n, 2);
  static const char line[] = "----\n";
  if (write(2, line, sizeof line - 1) < 0) return;
}

constexpr int kWidth = 512;
constexpr int kHeight = 288;
// Frames spread over the whole show, beats 0 to 197.
constexpr int kFramesPerPass = 240;
constexpr float kShowBeats = 197.0f;

void loadShowHeadless() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  if (chdir(SHOW_DATA_DIR) != 0) std::abort();
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  prepareManualShow(kWidth, kHeight);
  loadingScreen.sleep = [](uint32_t) {};
  openShowDisplay();
  loadShow();
}

void stepAt(float beat) {
  musicPlayer.setManualClockSamples(static_cast<uint32_t>(beat * SAMPLES_PER_BEAT));
  renderShowFrame();  // the main loop's frame: the step and the buffer swap
}
}  // namespace

extern "C" {
void* __real__Z9heapAllocm(size_t bytes);
void* __real__Z11heapReallocPvm(void* block, size_t bytes);
void* __wrap__Z9heapAllocm(size_t bytes) {
  ++allocations;
  traceAllocation();
  return __real__Z9heapAllocm(bytes);
}
void* __wrap__Z11heapReallocPvm(void* block, size_t bytes) {
  ++allocations;
  traceAllocation();
  return __real__Z11heapReallocPvm(block, bytes);
}
}

static void BM_ShowFrame(benchmark::State& state) {
  loadShowHeadless();
  const size_t afterLoading = allocations;
  for (int i = 0; i < kFramesPerPass; ++i) stepAt(kShowBeats * static_cast<float>(i) / kFramesPerPass);
  const size_t afterFirstPass = allocations;
  tracing = std::getenv("SHOW_FRAME_BENCH_TRACE") != nullptr;
  int frame = 0;
  for (auto _ : state) {
    // Half a step on from the first pass: new moments in the same scenes.
    stepAt(kShowBeats * (static_cast<float>(frame % kFramesPerPass) + 0.5f) / kFramesPerPass);
    ++frame;
  }
  tracing = false;
  // Taken before the counters are set: their map allocates too.
  const size_t timed = allocations - afterFirstPass;
  state.counters["allocations_while_loading"] = static_cast<double>(afterLoading);
  state.counters["allocations_first_pass"] = static_cast<double>(afterFirstPass - afterLoading);
  state.counters["allocations_per_frame"] = static_cast<double>(timed) / static_cast<double>(frame > 0 ? frame : 1);
}
BENCHMARK(BM_ShowFrame)->Unit(benchmark::kMillisecond)->Iterations(kFramesPerPass);

BENCHMARK_MAIN();
