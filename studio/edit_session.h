// The studio's editing in one object: the source editor, the parameter
// inspector kept in step with what the editor holds, and a one-line command
// language over both (for a console field, the tests and scripts).
//
// Commands (key numbers count from 1, as the compiler's messages do; times
// are beats from the clip's start, beats are absolute):
//   key set <clip> <param> @<time> <values...>    set the key at that time, or insert one
//   key move <clip> <param> <key> @<time> <values...>
//   key value <clip> <param> <key> <component> <value>   components from 0
//   key delete <clip> <param> <key>
//   initial <param> <component> <value>           a parameter's initial value (params.txt)
//   set <param> <values...>                       the parameter's value at the playhead (see setValueAt)
//   camera key [<beat>] [in <clip>]               the camera as keys at the beat (default: the
//                                                 playhead): the free camera when one is given,
//                                                 else the show's camera there
//   undo
//   redo
// Anything else is refused with a message that names the forms.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "studio/camera_keys.h"
#include "studio/param_inspector.h"
#include "studio/source_edit.h"

class EditSession {
 public:
  // Reads the project folder (data/project); see SourceEditor::open.
  bool open(const std::string& projectDir, std::string& error);
  // Call for every change the watcher reports in the project folder (the
  // session's own writes come back as changes too and cost a read).
  void projectChanged();

  SourceEditor& editor() { return editor_; }
  const SourceEditor& editor() const { return editor_; }
  // The inspector on the project the editor holds now (rebuilt after every
  // edit, undo, redo and reload).
  const ParamInspector& inspector();
  // Every value of the project outside its parameter's sensible range,
  // "file:line: ...".
  std::vector<std::string> rangeWarnings() const;

  // Makes `values` the parameter's value at `beat`, where its value comes
  // from: a key at the beat in the clip that sets it there (a key at that
  // time takes the values, else one is inserted), or its initial value when
  // no clip sets it there (one undo step). Refused when the camera rig
  // computes it there or a clip adds to or multiplies it there (the value
  // typed would not be the value shown).
  EditResult setValueAt(const std::string& param, float beat, const std::vector<float>& values);

  // Runs one command line at the playhead `beat`; `freeCamera` is the
  // studio's free camera while it is on (null: off).
  EditResult command(const std::string& line, float beat, const CameraPose* freeCamera = nullptr);

 private:
  SourceEditor editor_;
  ParamInspector inspector_;
  uint64_t inspectedRevision_ = ~0ull;
};
