// The studio's edits of the project source, as the panels ask for them:
// key moves, inserts, deletes and typed values, undo and redo, and camera
// keys at the playhead. The source editor (studio/source_edit.h) writes the
// files; the studio then reloads the project at once (the watcher's report
// of the same write is taken with it) so that the next frame shows the edit
// and the save-to-frame figure runs from the moment of the edit.
#include <cstdio>
#include <filesystem>
#include <time.h>

#include "core/engine_context.h"
#include "studio/camera_keys.h"
#include "studio/studio.h"
#include "timeline/clip.h"
#include "timeline/param_slots.h"

namespace fs = std::filesystem;

namespace {
EditResult refused(const char* why) {
  EditResult result;
  result.message = why;
  return result;
}

double nowMs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}
}  // namespace

bool Studio::keyRefOf(int32_t clip, int32_t track, int32_t key, KeyRef& out) const {
  const EngineContext& context = EngineContext::instance();
  const int32_t i = clip - context.scenes.count;
  if (i < 0 || i >= static_cast<int32_t>(project_.clips.size())) return false;
  const project::Clip& c = project_.clips[static_cast<size_t>(i)];
  if (track < 0 || track >= static_cast<int32_t>(c.tracks.size())) return false;
  out.clip = c.name;
  out.param = c.tracks[static_cast<size_t>(track)].paramName;
  out.key = key;
  return true;
}

bool Studio::clipNameOf(int32_t clip, std::string& out) const {
  const int32_t i = clip - EngineContext::instance().scenes.count;
  if (i < 0 || i >= static_cast<int32_t>(project_.clips.size())) return false;
  out = project_.clips[static_cast<size_t>(i)].name;
  return true;
}

bool Studio::engineTrackOf(const std::string& clip, const std::string& param, int32_t& c, int32_t& t) const {
  const int32_t scenes = EngineContext::instance().scenes.count;
  for (size_t i = 0; i < project_.clips.size(); ++i) {
    if (project_.clips[i].name != clip) continue;
    for (size_t k = 0; k < project_.clips[i].tracks.size(); ++k) {
      if (project_.clips[i].tracks[k].paramName != param) continue;
      c = scenes + static_cast<int32_t>(i);
      t = static_cast<int32_t>(k);
      return true;
    }
  }
  return false;
}

EditResult Studio::afterEdit(EditResult result, double startedMs) {
  lastEdit_ = result;
  layoutPending_ = 3;
  std::printf("luminal-studio: %s%s\n", result.ok ? "" : "edit refused: ", result.message.c_str());
  for (const std::string& w : result.warnings) std::printf("luminal-studio: warning: %s\n", w.c_str());
  if (!result.ok) return result;
  // The editor's write reads back as a save: take it now, with the
  // watcher's report of it.
  projectWatcher_.changes();
  reloadProject();
  if (lastReload_.ok) {
    lastReload_.what = "edit (" + result.message + ")";
    savedAtMs_ = startedMs;
    lastReload_.shown = false;
  }
  return result;
}

EditResult Studio::moveKey(int32_t clip, int32_t track, int32_t key, float time, const std::vector<float>& values) {
  const double began = nowMs();
  KeyRef ref;
  if (!keyRefOf(clip, track, key, ref)) return afterEdit(refused("no such track"), began);
  return afterEdit(edits_.editor().moveKey(ref, time, values), began);
}

EditResult Studio::setKeyValue(int32_t clip, int32_t track, int32_t key, int32_t component, float value) {
  const double began = nowMs();
  KeyRef ref;
  if (!keyRefOf(clip, track, key, ref)) return afterEdit(refused("no such track"), began);
  return afterEdit(edits_.editor().setKeyValue(ref, component, value), began);
}

EditResult Studio::insertKey(int32_t clip, int32_t track, float localTime) {
  const double began = nowMs();
  KeyRef ref;
  if (!keyRefOf(clip, track, -1, ref)) return afterEdit(refused("no such track"), began);
  // The new key holds the curve's value there: the picture does not jump.
  KeySetting setting;
  setting.param = ref.param;
  setting.time = localTime;
  setting.values = edits_.inspector().trackValueAt(ref.clip, ref.param, localTime);
  return afterEdit(edits_.editor().setKey(ref.clip, setting), began);
}

EditResult Studio::deleteKey(int32_t clip, int32_t track, int32_t key) {
  const double began = nowMs();
  KeyRef ref;
  if (!keyRefOf(clip, track, key, ref)) return afterEdit(refused("no such track"), began);
  return afterEdit(edits_.editor().deleteKey(ref), began);
}

EditResult Studio::setParamValue(const std::string& param, const std::vector<float>& values) {
  const double began = nowMs();
  return afterEdit(edits_.setValueAt(param, transport_->beat(), values), began);
}

EditResult Studio::setKeyTangents(int32_t clip, int32_t track, int32_t key, int32_t flags) {
  const double began = nowMs();
  KeyRef ref;
  if (!keyRefOf(clip, track, key, ref)) return afterEdit(refused("no such track"), began);
  return afterEdit(edits_.editor().setKeyFlags(ref, flags), began);
}

EditResult Studio::setClipKind(int32_t clip, int32_t kind) {
  const double began = nowMs();
  KeyRef ref;
  if (!clipNameOf(clip, ref.clip)) return afterEdit(refused("no such clip"), began);
  return afterEdit(edits_.editor().setClipKind(ref.clip, kind), began);
}

EditResult Studio::undoEdit() { return afterEdit(edits_.editor().undo(), nowMs()); }
EditResult Studio::redoEdit() { return afterEdit(edits_.editor().redo(), nowMs()); }

EditResult Studio::setCameraKeyHere() {
  const double began = nowMs();
  // The free camera's pose when it is on, else the camera the picture
  // shows (after the rig).
  CameraPose pose;
  const float* v = EngineContext::instance().params.values.items + SLOT_CAMERA_POSITION;
  const float* position = freeCamera_.on ? freeCamera_.position : v;
  const float* direction = freeCamera_.on ? freeCamera_.direction : v + 3;
  const float* up = freeCamera_.on ? freeCamera_.up : v + 6;
  for (int32_t i = 0; i < 3; ++i) {
    pose.position[i] = position[i];
    pose.direction[i] = direction[i];
    pose.up[i] = up[i];
  }
  pose.fov = freeCamera_.on ? freeCamera_.fov : v[9];
  return afterEdit(::setCameraKey(edits_.editor(), transport_->beat(), pose), began);
}
