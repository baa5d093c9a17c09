// Registers the scene factories, loads the embedded project and precalculates
// every scene.
#include "app/timeline_start.h"

#include "app/project_reader.h"
#include "core/engine_context.h"
#include "core/load_progress.h"
#include "scenes/geometry_scene.h"
#include "timeline/scene.h"

void initTimeline() {
  EngineContext& context = EngineContext::instance();
  context.sceneFactories.push(createGeometryScene);
  context.sceneFactories.push(createEndScene);
  loadProject(embeddedProject());
  for (int32_t i = 0; i < context.scenes.count; ++i) {
    context.scenes.items[i]->precalc();
    advanceLoading();
  }
}
