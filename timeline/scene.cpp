// The base scene operations and the end scene.
#include "timeline/scene.h"

#include "seam/window.h"

void Scene::preFrame(float, float) {}
void Scene::renderFrame(float local, float global) { renderView(local, global, 0); }
void Scene::postFrame(float, float) {}
void Scene::addLink(int32_t key, int32_t value) { clip.links.push(SceneLink{key, value}); }

void EndScene::renderView(float, float global, int32_t) {
  // platformExit restores the display before the process ends.
  if (global != 0.0f) platformExit(0);
}

Scene* createEndScene() { return new EndScene(); }
