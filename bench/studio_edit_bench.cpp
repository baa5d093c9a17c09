// The studio's source edits on a copy of the shipped project: one key value
// typed (plan, the whole project parsed and checked, the file written
// through a temporary file) and its undo; a camera key at the playhead; the
// parameter inspector's rows at a beat; the folder read again after a save.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "studio/camera_keys.h"
#include "studio/edit_session.h"

namespace fs = std::filesystem;

namespace {
fs::path copyDir;
void removeCopy() { fs::remove_all(copyDir); }

// A copy of data/project, made once, removed at the end.
EditSession& session() {
  static EditSession* made = nullptr;
  if (!made) {
    char name[] = "/tmp/studio_edit_bench_XXXXXX";
    const fs::path dir(mkdtemp(name));
    copyDir = dir;
    std::atexit(removeCopy);
    fs::copy(fs::path(PROJECT_DATA_DIR), dir, fs::copy_options::recursive);
    made = new EditSession();
    std::string error;
    if (!made->open(dir.string(), error)) std::abort();
  }
  return *made;
}

void KeyValueAndUndo(benchmark::State& state) {
  EditSession& s = session();
  for (auto _ : state) {
    if (!s.editor().setKeyValue({"ignition.wide", "camera.fov", 1}, 0, 45.5f).ok) state.SkipWithError("edit");
    if (!s.editor().undo().ok) state.SkipWithError("undo");
  }
  state.SetLabel("two writes of 21_ignition.txt per iteration");
}
BENCHMARK(KeyValueAndUndo)->Unit(benchmark::kMillisecond);

void CameraKeyAndUndo(benchmark::State& state) {
  EditSession& s = session();
  CameraPose pose;
  for (auto _ : state) {
    if (!setCameraKey(s.editor(), 4.5f, pose).ok) state.SkipWithError("camera key");
    if (!s.editor().undo().ok) state.SkipWithError("undo");
  }
}
BENCHMARK(CameraKeyAndUndo)->Unit(benchmark::kMillisecond);

void InspectorRows(benchmark::State& state) {
  EditSession& s = session();
  const ParamInspector& inspector = s.inspector();
  float beat = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(inspector.rowsAt(beat));
    beat = beat > 190.0f ? 0.0f : beat + 1.7f;
  }
  state.SetLabel("every parameter");
}
BENCHMARK(InspectorRows)->Unit(benchmark::kMicrosecond);

void ReloadUnchanged(benchmark::State& state) {
  EditSession& s = session();
  for (auto _ : state) s.projectChanged();
  state.SetLabel("the watcher's report of the session's own write");
}
BENCHMARK(ReloadUnchanged)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
