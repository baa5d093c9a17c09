// The timeline: once per frame, choosing the active scene, evaluating the
// parameters, placing the camera and driving the scene (its start-up is
// app/timeline_start.h).
#pragma once
#include "core/dyn_array.h"

class Scene;

// Beats since the previous frame, at least 0.0001 (read by render passes).
extern float frameDelta;
// The scene that was active in the previous frame, or null.
extern Scene* lastScene;
// The time of the previous updateTimeline call.
extern float previousTime;

// One frame at `time` beats.
void updateTimeline(float time);

// The last enabled scene in `scenes` whose range holds `time` (a negative
// time counts as 0), or null.
Scene* findActiveScene(const DynArray<Scene*>& scenes, float time);
// The same on the engine context's scenes.
Scene* findActiveScene(float time);
