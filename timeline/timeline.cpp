// The timeline's per-frame dispatch.
#include "timeline/timeline.h"

#include "core/engine_context.h"
#include "core/scalar_math.h"
#include "timeline/camera.h"
#include "timeline/camera_cut.h"
#include "timeline/scene.h"
#include "timeline/track_eval.h"

// Runs one frame: picks the scene for the time, refreshes parameters and camera, then takes the
// scene through its three frame calls. lastScene and previousTime carry state between frames, so
// both are overwritten only after cameraCut, activation and frameDelta have used them.
float frameDelta = 0.0f;
Scene* lastScene = nullptr;
float previousTime = 0.0f;

Scene* findActiveScene(const DynArray<Scene*>& scenes, float time) {
  if (time < 0.0f) time = 0.0f;
  for (int32_t i = scenes.count - 1; i >= 0; --i) {
    Scene* scene = scenes.items[i];
    // The end is exclusive: with ranges 0 to 8 and 8 to 16, time 8 picks the second.
    if (scene->enabled && scene->clip.start <= time && time < scene->clip.end) return scene;
  }
  return nullptr;
}

Scene* findPassedEndScene(const DynArray<Scene*>& scenes, float time) {
  for (int32_t i = scenes.count - 1; i >= 0; --i) {
    Scene* scene = scenes.items[i];
    if (scene->enabled && scene->endsShow() && scene->clip.start <= time) return scene;
  }
  return nullptr;
}

Scene* findActiveScene(float time) { return findActiveScene(EngineContext::instance().scenes, time); }

void updateTimeline(float time) {
  // The scene and its local time follow the frame time, not a time override.
  DynArray<Scene*>& scenes = EngineContext::instance().scenes;
  Scene* scene = findActiveScene(scenes, time);
  if (!scene) scene = findPassedEndScene(scenes, time);
  // A jump back from 20 to 12 gives -8, raised to 0.0001, so the delta stays positive.
  frameDelta = maximum(time - previousTime, 0.0001f);
  evaluateParams(time);
  placeCamera();
  ParamTable& params = EngineContext::instance().params;
  // The count checks skip the camera comparison while either table is too short to hold the camera
  // slots.
  cameraCut = (scene && scene != lastScene) ||
              (params.values.count > SLOT_CAMERA_FOV && params.previousValues.count > SLOT_CAMERA_FOV &&
               cameraJumped(params.values.items, params.previousValues.items, frameDelta));
  if (scene) {
    if (scene != lastScene) scene->activate();
    const float local = time - scene->clip.start;
    scene->preFrame(local, time);
    scene->renderFrame(local, time);
    scene->postFrame(local, time);
    lastScene = scene;
  } else {
    // After a gap, even the same scene is activated again and counts as a cut.
    lastScene = nullptr;
  }
  previousTime = time;
}
