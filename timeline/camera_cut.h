// Camera cuts: frames whose camera does not continue the previous frame's,
// so that the motion-dependent passes (motion blur, temporal reprojection,
// particles) must not read a motion from the previous camera. A cut is the
// first frame of a newly active scene, or a camera that moved farther in one
// frame than the shipped project's keyed motion ever does.
#pragma once

struct ParamTable;

// Faster than any keyed camera motion of the shipped project (its fastest is
// 3.52 units per beat; its in-scene cuts jump 3.6 to 24 units at once), in
// units per beat: twice that fastest, so a slow frame is not taken for a cut.
constexpr float CAMERA_CUT_SPEED = 7.0f;

// Set by updateTimeline for the frame it runs: true on a cut.
extern bool cameraCut;

// True when the camera position (slots 20..22) moved from `previous` to
// `values` faster than CAMERA_CUT_SPEED over `beats`.
bool cameraJumped(const float* values, const float* previous, float beats);

// Makes the previous camera (position, view direction, up vector, field of
// view) the current one, so the passes that follow see no motion.
void usePresentCameraAsPrevious(ParamTable& params);
