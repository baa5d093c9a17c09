// The parameter inspector's model: every parameter's value at a beat, as
// the project source the studio holds evaluates it (the engine's own track
// evaluation and camera rig, on a table of its own, so asking leaves the
// running show alone), and what set it: the clips and tracks that wrote it
// at that beat, with the file and line of the track and of the keys around
// the beat, or the parameter list's line when no clip did.
// Also the curve of one track for the curve editor.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/project_compiler/project_model.h"

// One clip's track that wrote a parameter at the beat.
struct ParamWriter {
  std::string clip;
  std::string file;
  int32_t clipLine = 0;
  int32_t trackLine = 0;
  int32_t blendMode = 0;    // replace, add, multiply (mute clips write nothing and are not listed)
  float localTime = 0.0f;   // the beat from the clip's start
  // The keys around the beat (index in the track, -1 when there is none on
  // that side) and their lines.
  int32_t keyBefore = -1, keyAfter = -1;
  int32_t keyBeforeLine = 0, keyAfterLine = 0;
};

struct ParamRow {
  int32_t param = 0;
  std::string name;
  int32_t firstSlot = 0;
  std::vector<float> value;    // at the beat
  std::vector<float> initial;  // before any clip acts
  std::string paramsFile;      // the parameter list and the parameter's line in it
  int32_t paramsLine = 0;
  // In evaluation order; the last one with blend mode replace (and those
  // after it) decide the value. Empty: the initial value holds.
  std::vector<ParamWriter> writers;
  // The camera rig computed it (camera position, direction, up, field of
  // view while rig.on is above 0); `writers` then says who keyed the
  // parameter before the rig replaced it.
  bool fromRig = false;
  // Outside the parameter's sensible range ("file:line: ..." of the key or
  // initial value that holds it now); empty when fine.
  std::string rangeWarning;
};

// Where the playhead stands among a writer's keys, for a tooltip: "between
// keys 2 and 3 (lines 64, 64)", keys counted from 1 as the messages count
// them.
std::string keysAroundText(const ParamWriter& writer);

class ParamInspector {
 public:
  ParamInspector();
  ~ParamInspector();

  // Takes the project (the source editor's, after every open or reload).
  // A project without parameters leaves the inspector empty.
  void setProject(const project::Project& project);

  // Every parameter whose name contains `filter` (any case; empty: all),
  // in index order, evaluated at `beat` (absolute).
  std::vector<ParamRow> rowsAt(float beat, const std::string& filter = "") const;

  // The four camera parameters at `beat` after the rig: position,
  // direction, up (three each) and field of view.
  std::vector<float> cameraAt(float beat) const;

  // A track's values at `localTime` (beats from its clip's start), as the
  // engine interpolates it; empty when there is no such clip or track.
  std::vector<float> trackValueAt(const std::string& clip, const std::string& param, float localTime) const;

 private:
  struct Evaluation;
  std::unique_ptr<Evaluation> evaluation_;
  project::Project project_;
};
