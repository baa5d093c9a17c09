// The geometry scene's camera shake: the view direction and up vector of the
// ParamTable are made orthonormal, then turned by three noise-driven angles
// (slot 334 amplitude in degrees, slot 335 speed times demoTime). Evaluation
// rewrites the camera slots every frame, so the shake never accumulates.
#pragma once
#include "core/vec3.h"

// v turned by `angle` degrees about `axis`: the opposite sense to
// rotateAroundAxis for the same angle, so (1, 0, 0) turned by 90 about
// (0, 1, 0) gives (0, 0, 1).
Vec3 turnDegrees(Vec3 v, float angle, Vec3 axis);

// Shakes slots 23..25 (direction) and 26..28 (up) of `values` at `time`.
void shakeCameraSlots(float* values, float time);
