// Camera authoring: "set a camera key here". The camera (position, view
// direction, up vector, vertical field of view: the parameters
// camera.position, camera.direction, camera.up and camera.fov, slots 20, 23,
// 26 and 29) becomes keys at the playhead in the clip that keys the camera
// there, merged into its existing camera tracks (a key already at that time
// takes the new values), or into new tracks when the clip has none. One
// write, one undo step.
#pragma once
#include <string>

#include "studio/source_edit.h"

struct CameraPose {
  float position[3] = {1, 1, 1};
  float direction[3] = {0, 0, -1};
  float up[3] = {0, 1, 0};
  float fov = 60;  // vertical, degrees
};

// The camera parameters' names in the project source, in slot order.
extern const char* const CAMERA_PARAM_NAMES[4];

// Where a camera key at `beat` (absolute) goes.
struct CameraKeyTarget {
  std::string clip;       // empty: no clip keys the camera at that beat
  bool hasTracks = false;  // the clip has camera tracks already
  float localTime = 0.0f;  // the beat from the clip's start
  // Non-empty when the camera rig drives the camera at that beat (rig.on
  // above 0): "file:line" of the rig.on track that switches it on. Keys of
  // the camera parameters would have no effect there.
  std::string rigAt;
};

// The last clip active at `beat` (start <= beat < end, not muted) that has
// a track of one of the camera parameters: the one whose keys the picture
// shows. With `clip` given, that clip instead.
CameraKeyTarget findCameraKeyTarget(const project::Project& project, float beat, const std::string& clip = "");

// Sets the four camera keys at `beat` in the target clip (`clip` as above).
// Times are rounded to 1/1000 beat, positions, directions and up vectors to
// 4 decimals and the field of view to 3 (what the C key printed). Refused
// with a message when no clip keys the camera at the beat and none is given,
// when the given clip does not hold the beat, or when the rig drives the
// camera there.
EditResult setCameraKey(SourceEditor& editor, float beat, const CameraPose& pose, const std::string& clip = "");
