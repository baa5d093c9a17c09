// Preparation and activation of the geometry scene family: the first scene
// prepared builds the two shared graphs, every scene reads its program link.
#include "scenes/geometry_scene.h"

#include "core/engine_context.h"
#include "render/particle_node.h"
#include "render/render_graph.h"
#include "scenes/scene_graphs.h"

ParticleNode* postParticleNode = nullptr;

void PostProcessedScene::precalc() {
  EngineContext& context = EngineContext::instance();
  if (context.postGraph) return;
  context.postGraph = buildPostGraph(postParticleNode);
}

void PostProcessedScene::activate() {
  // The particles restart from their reset step whenever a geometry scene
  // becomes the active one.
  postParticleNode->setSimulationProgram(clip.linkValue(LINK_PARTICLE_PROGRAM, 0));
  postParticleNode->initialised = false;
}

void DeferredScene::precalc() {
  PostProcessedScene::precalc();
  int32_t link = clip.findLink(LINK_SCENE_PROGRAM, 0);
  if (link != -1) sceneProgram = clip.links.items[link].value;
  EngineContext& context = EngineContext::instance();
  if (context.sceneGraph) return;
  context.sceneGraph = buildSceneGraph();
}

void DeferredScene::drawGeometry(float, float, int32_t) {}

Scene* createGeometryScene() { return new GeometryScene(); }
