// One frame of the timeline on the shipped project (the whole show frame:
// show_frame_bench.cpp): evaluateParams plus
// placeCamera, timed over the whole show, with the heap allocations made per
// frame counted through a wrapper around the engine heap (the binary links
// with --wrap for heapAlloc and heapRealloc).
#include <benchmark/benchmark.h>

#include <cstddef>

#include "app/project_reader.h"
#include "core/engine_context.h"
#include "core/show_timing.h"
#include "devkit/gl_fixture.h"
#include "timeline/camera.h"
#include "timeline/scene.h"
#include "timeline/track_eval.h"

namespace {
size_t allocations = 0;

class StandInScene : public Scene {
 public:
  void renderView(float, float, int32_t) override {}
};
Scene* createStandInScene() { return new StandInScene(); }

void loadShippedProject() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  openHeadlessContext();  // the image array needs a GL context
  EngineContext& context = EngineContext::instance();
  context.sceneFactories.push(createStandInScene);
  context.sceneFactories.push(createEndScene);
  loadProject(embeddedProject());
}
}  // namespace

extern "C" {
void* __real__Z9heapAllocm(size_t bytes);
void* __real__Z11heapReallocPvm(void* block, size_t bytes);
void* __wrap__Z9heapAllocm(size_t bytes) {
  ++allocations;
  return __real__Z9heapAllocm(bytes);
}
void* __wrap__Z11heapReallocPvm(void* block, size_t bytes) {
  ++allocations;
  return __real__Z11heapReallocPvm(block, bytes);
}
}

static void BM_TimelineFrame(benchmark::State& state) {
  loadShippedProject();
  float time = 0.0f;
  size_t frames = 0;
  const size_t before = allocations;
  for (auto _ : state) {
    evaluateParams(time);
    placeCamera();
    benchmark::DoNotOptimize(EngineContext::instance().params.values.items[20]);
    // 60 frames a second at 101 beats a minute, wrapping over the show.
    time += BEATS_PER_SECOND / 60.0f;
    if (time >= 198.0f) time = 0.0f;
    ++frames;
  }
  // Taken before the counters are set: their map allocates too.
  const size_t timed = allocations - before;
  // Loading allocates thousands of blocks: proof that the count is live.
  state.counters["allocations_while_loading"] = static_cast<double>(before);
  state.counters["allocations_per_frame"] = static_cast<double>(timed) / static_cast<double>(frames > 0 ? frames : 1);
}
BENCHMARK(BM_TimelineFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
