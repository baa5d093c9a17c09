// The editing session and its command lines, read with the project
// compiler's word splitter and number reader.
#include "studio/edit_session.h"

#include <cmath>

#include "timeline/project_codes.h"
#include "tools/project_compiler/source_lines.h"
#include "tools/project_compiler/value_ranges.h"

namespace {

// Reads a typed command line, checks its shape and passes it to the source editor; a line that
// fits no form is answered with this text. command() splits the line into words and tries the
// forms in turn. Setting a parameter goes through setValueAt(), which asks the inspector who
// writes the parameter at that beat and then edits an initial value or a key, or refuses. The
// inspector is brought up to date with the editor's project whenever it is asked for.
const char* const kForms =
    "commands: key set <clip> <param> @<time> <values...> | key move <clip> <param> <key> @<time> <values...> | "
    "key value <clip> <param> <key> <component> <value> | key delete <clip> <param> <key> | "
    "initial <param> <component> <value> | set <param> <values...> | camera key [<beat>] [in <clip>] | undo | redo";

EditResult refused(const std::string& why) {
  EditResult result;
  result.message = why;
  return result;
}

bool number(const std::string& word, float& out) { return project::parseFloat(word, out); }

bool whole(const std::string& word, int32_t& out) {
  int value = 0;
  if (!project::parseInt(word, value)) return false;
  out = value;
  return true;
}

// "@<time> <values...>" from word `first` on.
bool timedValues(const std::vector<std::string>& w, size_t first, float& time, std::vector<float>& values) {
  // Needs at least one character after the @. For example, "@12.5 1 0" gives time 12.5 and the
  // values 1 and 0.
  if (first >= w.size() || w[first].size() < 2 || w[first][0] != '@' || !number(w[first].substr(1), time)) return false;
  values.clear();
  for (size_t i = first + 1; i < w.size(); ++i) {
    float v = 0.0f;
    if (!number(w[i], v)) return false;
    values.push_back(v);
  }
  // A time without values does not count as a match.
  return !values.empty();
}

}  // namespace

bool EditSession::open(const std::string& projectDir, std::string& error) {
  return editor_.open(projectDir, error);
}

void EditSession::projectChanged() { editor_.reload(); }

const ParamInspector& EditSession::inspector() {
  // The project is handed over again only when the editor's revision has moved on. Go through this
  // method after an edit rather than use inspector_ directly, which may still hold the older
  // project.
  if (inspectedRevision_ != editor_.revision()) {
    inspector_.setProject(editor_.project());
    inspectedRevision_ = editor_.revision();
  }
  return inspector_;
}

std::vector<std::string> EditSession::rangeWarnings() const {
  std::vector<std::string> out;
  for (const project::ValueWarning& warning : project::checkValueRanges(editor_.project())) out.push_back(warning.text);
  return out;
}

EditResult EditSession::command(const std::string& line, float beat, const CameraPose* freeCamera) {
  const std::vector<project::SourceLine> lines = project::splitLines(line);
  // Exactly one line is taken, so empty input or several lines get the list of forms.
  if (lines.size() != 1) return refused(kForms);
  const std::vector<std::string>& w = lines[0].words;
  const std::string form = w.size() >= 2 ? w[0] + " " + w[1] : w[0];
  if (w.size() == 1 && w[0] == "undo") return editor_.undo();
  if (w.size() == 1 && w[0] == "redo") return editor_.redo();

  float time = 0.0f, value = 0.0f;
  int32_t number1 = 0, component = 0;
  std::vector<float> values;
  // Each form tests word count and numbers together; a near miss falls through to the list of
  // forms at the end. The count comes first, which keeps the word indices in range.
  if (form == "key set" && w.size() >= 5 && timedValues(w, 4, time, values))
    return editor_.setKey(w[2], KeySetting{w[3], time, values});
  // Keys are typed counting from 1 but KeyRef counts from 0, so "key move c p 3 @4 1" moves the
  // key with index 2.
  if (form == "key move" && w.size() >= 6 && whole(w[4], number1) && timedValues(w, 5, time, values))
    return editor_.moveKey(KeyRef{w[2], w[3], number1 - 1}, time, values);
  // Unlike the key number, the component is passed on as typed.
  if (form == "key value" && w.size() == 7 && whole(w[4], number1) && whole(w[5], component) && number(w[6], value))
    return editor_.setKeyValue(KeyRef{w[2], w[3], number1 - 1}, component, value);
  if (form == "key delete" && w.size() == 5 && whole(w[4], number1))
    return editor_.deleteKey(KeyRef{w[2], w[3], number1 - 1});
  if (w[0] == "initial" && w.size() == 4 && whole(w[2], component) && number(w[3], value))
    return editor_.setInitialValue(w[1], component, value);
  if (w[0] == "set" && w.size() >= 3) {
    values.clear();
    for (size_t i = 2; i < w.size(); ++i) {
      // One bad number refuses the whole command before anything is edited.
      if (!number(w[i], value)) return refused(kForms);
      values.push_back(value);
    }
    return setValueAt(w[1], beat, values);
  }
  if (form == "camera key") {
    // i walks over the optional parts. In "camera key 12 in wide" it passes 12 as the beat, and
    // the two words left name the clip; "camera key in wide" keeps the current beat.
    size_t i = 2;
    float at = beat;
    if (i < w.size() && w[i] != "in") {
      if (!number(w[i], at)) return refused(kForms);
      ++i;
    }
    std::string clip;
    // The clip part must end the line; leftover words are refused below.
    if (i + 2 == w.size() && w[i] == "in") {
      clip = w[i + 1];
    } else if (i != w.size()) {
      return refused(kForms);
    }
    CameraPose pose;
    // A given free camera wins; otherwise the key takes the project's camera at the chosen beat,
    // not at the playhead.
    if (freeCamera) {
      pose = *freeCamera;
    } else {
      const std::vector<float> camera = inspector().cameraAt(at);
      // Ten values are expected: position, direction and up with three each, then the field of
      // view.
      if (camera.size() != 10) return refused("the project has no camera parameters");
      for (int j = 0; j < 3; ++j) {
        pose.position[j] = camera[static_cast<size_t>(j)];
        pose.direction[j] = camera[static_cast<size_t>(3 + j)];
        pose.up[j] = camera[static_cast<size_t>(6 + j)];
      }
      pose.fov = camera[9];
    }
    return setCameraKey(editor_, at, pose, clip);
  }
  return refused(kForms);
}

EditResult EditSession::setValueAt(const std::string& param, float beat, const std::vector<float>& values) {
  const ParamRow* row = nullptr;
  // row points into this vector, so it has to outlive every use of row below.
  const std::vector<ParamRow> rows = inspector().rowsAt(beat, param);
  for (const ParamRow& r : rows)
    if (r.name == param) row = &r;
  if (!row) return refused("no parameter '" + param + "'");
  // All components must be typed, even when only one changes.
  if (values.size() != row->initial.size())
    return refused(param + " has " + std::to_string(row->initial.size()) + " components, not " +
                   std::to_string(values.size()));
  for (float v : values)
    if (!std::isfinite(v)) return refused(param + ": the value is not a finite number");
  const std::string at = "at beat " + formatSourceNumber(beat);
  // Tested before the writers, so that a value the rig supplies is never answered with an edit of
  // a key or an initial value.
  if (row->fromRig) return refused(param + " " + at + " is the camera rig's (rig.on): set the rig's parameters");
  if (row->writers.empty()) {
    // No clip sets it here: its initial value, one component at a time in
    // one undo step.
    const uint32_t group = editor_.newGroup();
    EditResult result;
    // Set in advance because the loop may find nothing to change, which still counts as success.
    result.ok = true;
    for (size_t i = 0; i < values.size(); ++i) {
      // Components that already match are skipped: from 1 2 3 to 1 5 3 only component 1 is
      // written.
      if (values[i] == row->initial[i]) continue;
      result = editor_.setInitialValue(param, static_cast<int32_t>(i), values[i], group);
      if (!result.ok) return result;
    }
    std::string text;
    for (float v : values) text += " " + formatSourceNumber(v);
    result.message = "set the initial value of " + param + " to" + text;
    // No file is named when the loop made no edit.
    if (result.file.empty()) result.message += " (the text stays as it is)";
    return result;
  }
  // The writers after the last replacing clip add to it or multiply it.
  const ParamWriter& w = row->writers.front();
  // Only a lone replacing clip lets a typed value be the value shown. If another clip adds 5,
  // typing 40 would show 45, so the edit is refused and the clips responsible are named.
  if (row->writers.size() > 1 || w.blendMode != BlendReplace) {
    std::string clips;
    for (const ParamWriter& other : row->writers)
      if (other.blendMode != BlendReplace) clips += (clips.empty() ? "" : ", ") + other.clip;
    return refused(param + " " + at + " is added to or multiplied by " + clips +
                   ": the value typed would not be the value shown; edit the keys in the strip");
  }
  // The key is placed by the clip's local time, not by the beat the caller gave.
  return editor_.setKey(w.clip, KeySetting{param, w.localTime, values});
}
