// Camera keys at the playhead, merged into the clip that keys the camera.
#include "studio/camera_keys.h"

#include <cmath>

#include "studio/param_inspector.h"
#include "timeline/project_codes.h"

// Turns a camera pose into four keys in one clip and hands them to the source editor as a single
// edit. findCameraKeyTarget picks the clip, converts the beat to clip time and looks for a camera
// rig that is on; setCameraKey turns its answer into a refusal message or a setKeys call. The rig
// is tested first, so its message wins even when no clip was found. After a successful edit to a
// named clip, the search runs again by beat alone to see which clip wins there.
const char* const CAMERA_PARAM_NAMES[4] = {"camera.position", "camera.direction", "camera.up", "camera.fov"};

namespace {
bool isCameraParam(const std::string& name) {
  for (const char* camera : CAMERA_PARAM_NAMES)
    if (name == camera) return true;
  return false;
}

bool keysCamera(const project::Clip& clip) {
  for (const project::Track& track : clip.tracks)
    if (isCameraParam(track.paramName)) return true;
  return false;
}

// Rounds to 1/scale, halves away from zero: 2.34567 at scale 1000 becomes 2.346.
float rounded(float value, float scale) { return std::round(value * scale) / scale; }

std::string beatText(float beat) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(beat));
  return text;
}
}  // namespace

CameraKeyTarget findCameraKeyTarget(const project::Project& project, float beat, const std::string& clip) {
  CameraKeyTarget target;
  for (const project::Clip& c : project.clips) {
    // A given name is the only test, so a muted clip, one without camera tracks or one that does
    // not span the beat still matches.
    const bool chosen = clip.empty() ? c.start <= beat && beat < c.end && c.blendMode < BLEND_MODE_COUNT && keysCamera(c)
                                     : c.name == clip;
    if (!chosen) continue;
    // The loop runs on after a match, so the last matching clip in project order overwrites
    // earlier ones. For a clip starting at 16, beat 18.5 gives local time 2.5.
    target.clip = c.name;
    target.hasTracks = keysCamera(c);
    target.localTime = beat - c.start;
  }
  ParamInspector inspector;
  inspector.setProject(project);
  for (const ParamRow& row : inspector.rowsAt(beat, "rig.on")) {
    if (row.name != "rig.on" || row.value.empty() || !(row.value[0] > 0.0f)) continue;
    // The last writer is cited; without writers, the parameter's own line in the params file is.
    target.rigAt = row.writers.empty() ? row.paramsFile + ":" + std::to_string(row.paramsLine)
                                       : row.writers.back().file + ":" + std::to_string(row.writers.back().trackLine);
  }
  return target;
}

EditResult setCameraKey(SourceEditor& editor, float beat, const CameraPose& pose, const std::string& clip) {
  EditResult result;
  const project::Project& project = editor.project();
  const CameraKeyTarget target = findCameraKeyTarget(project, beat, clip);
  if (!target.rigAt.empty()) {
    result.message = "the camera rig drives the camera at beat " + beatText(beat) + " (rig.on at " + target.rigAt +
                     "): camera keys would not show; key the rig there";
    return result;
  }
  if (target.clip.empty()) {
    result.message = clip.empty() ? "no clip keys the camera at beat " + beatText(beat) + ": name the clip to key it in"
                                  : "no clip '" + clip + "'";
    return result;
  }
  const project::Clip& chosen = *editor.findClip(target.clip);
  // Both ends count here, unlike in the search by beat: a named clip from 16 to 32 accepts a key
  // at 32.
  if (!(chosen.start <= beat && beat <= chosen.end)) {
    result.message = chosen.file + ":" + std::to_string(chosen.line) + ": clip '" + chosen.name + "' (" +
                     beatText(chosen.start) + " to " + beatText(chosen.end) + ") does not hold beat " + beatText(beat);
    return result;
  }
  const float time = rounded(target.localTime, 1000.0f);
  auto three = [](const float* v) {
    return std::vector<float>{rounded(v[0], 1e4f), rounded(v[1], 1e4f), rounded(v[2], 1e4f)};
  };
  const std::vector<KeySetting> keys = {{CAMERA_PARAM_NAMES[0], time, three(pose.position)},
                                        {CAMERA_PARAM_NAMES[1], time, three(pose.direction)},
                                        {CAMERA_PARAM_NAMES[2], time, three(pose.up)},
                                        {CAMERA_PARAM_NAMES[3], time, {rounded(pose.fov, 1e3f)}}};
  result = editor.setKeys(target.clip, keys,
                          "camera key at beat " + beatText(beat) + " in " + target.clip + " (@" +
                              formatSourceNumber(time) + ")");
  if (!result.ok || clip.empty()) return result;
  // A named clip may sit under a later one that keys the camera too.
  const CameraKeyTarget shown = findCameraKeyTarget(editor.project(), beat);
  // An empty result gives no warning, as when the named clip is muted and no other clip keys the
  // camera.
  if (!shown.clip.empty() && shown.clip != target.clip)
    result.warnings.push_back("clip '" + shown.clip + "' keys the camera after '" + target.clip +
                              "' at beat " + beatText(beat) + ": the new key does not show");
  return result;
}
