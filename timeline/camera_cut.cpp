// Camera cuts: the test for a camera that jumped and the hand-over that
// gives the motion-dependent passes the present camera as the previous one.
#include "timeline/camera_cut.h"

#include <cmath>

#include "core/param_table.h"
#include "timeline/camera.h"

bool cameraCut = false;

bool cameraJumped(const float* values, const float* previous, float beats) {
  const float* p = values + SLOT_CAMERA_POSITION;
  const float* q = previous + SLOT_CAMERA_POSITION;
  const float dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
  const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  return !(distance <= CAMERA_CUT_SPEED * beats);  // a NaN position counts as a jump
}

void usePresentCameraAsPrevious(ParamTable& params) {
  for (int32_t slot = SLOT_CAMERA_POSITION; slot <= SLOT_CAMERA_FOV; ++slot) params.previous(slot) = params.value(slot);
}
