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
  // In the order of the kind numbers the project data uses.
  static_assert(SceneKindGeometry == 0 && SceneKindEnd == 1, "factory order follows the scene kinds");
  context.sceneFactories.push(createGeometryScene);
  context.sceneFactories.push(createEndScene);
  loadProject(embeddedProject());
  for (int32_t i = 0; i < context.scenes.count; ++i) {
    context.scenes.items[i]->precalc();
    advanceLoading();
  }
}
