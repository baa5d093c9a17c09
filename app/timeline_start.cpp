// Registers the scene factories, loads the embedded project and precalculates
// every scene.
#include "app/timeline_start.h"

#include "app/project_reader.h"
#include "core/engine_context.h"
#include "core/load_progress.h"
#include "scenes/geometry_scene.h"
#include "timeline/project_codes.h"
#include "timeline/scene.h"

void initTimeline() {
  EngineContext& context = EngineContext::instance();
  // One factory per kind, in the order of the kind numbers the project data
  // uses (timeline/project_codes.h).
  static const SceneFactory kFactories[] = {createGeometryScene, createEndScene};
  static_assert(sizeof kFactories / sizeof kFactories[0] == SCENE_KIND_COUNT, "a factory for every scene kind");
  for (SceneFactory factory : kFactories) context.sceneFactories.push(factory);
  loadProject(embeddedProject());
  for (int32_t i = 0; i < context.scenes.count; ++i) {
    context.scenes.items[i]->precalc();
    advanceLoading();
  }
}
