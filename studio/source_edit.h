// Editing the project source (data/project/*.txt) from the studio: keys
// moved in time and value, inserted and deleted, values typed, a
// parameter's initial value changed. Each edit rewrites only the words and
// lines it touches (comments, blank lines and the alignment of the columns
// kept), is checked by the project compiler's own parser and checks on the
// whole project before anything is written, and is written through a
// temporary file renamed over the old one (the watcher then reloads it as
// it does a save). Every edit is one undo step; undo and redo write the
// previous or next lines back.
//
// The editor reads the folder once (open) and again whenever the watcher
// reports a change (reload). What it read is what it edits: before every
// write it reads the file again, and if the bytes differ from what it read
// (someone saved the file in another editor since) the edit is refused,
// nothing is written, and the editor reads the folder again.
//
// Main thread only; no GL. Messages name "file:line" where a line is at
// fault.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "studio/edit_history.h"
#include "tools/project_compiler/project_model.h"

// A key of a track: the clip by its name, the track by its parameter's
// name, the key by its index in the track (time order, from 0; messages
// count keys from 1, as the compiler's do: index 1 is "key 2").
struct KeyRef {
  std::string clip;
  std::string param;
  int32_t key = -1;
};

// What an edit, undo or redo did.
struct EditResult {
  bool ok = false;
  // Done: what was done ("set key 2 of camera.fov in ignition.wide");
  // refused: why, as "file:line: ..." where a line is at fault.
  std::string message;
  std::string file;    // the file written; empty when nothing was
  int32_t line = 0;    // the first line changed (from 1), 0 when none
  // Values of the result outside their parameter's sensible range
  // ("file:line: ..."); the edit is made all the same.
  std::vector<std::string> warnings;
};

// One key to set: `time` in beats from the clip's start, one value per
// component of the parameter.
struct KeySetting {
  std::string param;
  float time = 0.0f;
  std::vector<float> values;
};

// A planned change of one file: the bytes [begin, end) become `text`.
struct TextReplacement {
  size_t begin = 0, end = 0;
  std::string text;
};

// The shortest decimal text that reads back as exactly `value` (what the
// editor writes for times and values).
std::string formatSourceNumber(float value);

class SourceEditor {
 public:
  // Reads params.txt and the other *.txt files of the folder, in the
  // compiler's order, and forgets the history. False (with `error`) when
  // the folder or a file cannot be read. A project that does not compile is
  // kept as read: edits are refused until it does (sourceError() says why).
  bool open(const std::string& projectDir, std::string& error);
  // Reads the folder again where it changed on disk (call it for every
  // change the watcher reports; the editor's own writes read back as they
  // were written and change nothing). Returns true when anything changed.
  bool reload();

  const std::string& projectDir() const { return dir_; }
  // The project as read, with the source positions of every parameter,
  // clip, track and key. While the folder does not compile, the last
  // project that did (edits are refused until it compiles again).
  const project::Project& project() const { return project_; }
  bool compiles() const { return error_.empty(); }
  // Counts the changes of project(): a view rebuilt from it can tell
  // whether it is still current.
  uint64_t revision() const { return revision_; }
  const std::string& sourceError() const { return error_; }
  // The files the editor read, by path, as it read or last wrote them.
  const std::map<std::string, std::string>& texts() const { return texts_; }

  // Lookups on project(); null when there is no such clip or track.
  const project::Clip* findClip(const std::string& name) const;
  const project::Track* findTrack(const std::string& clip, const std::string& param) const;
  const project::Key* findKey(const KeyRef& key) const;

  // --- Edits. `group`: edits of one drag pass the same id (newGroup()) and
  // make one undo step; 0 makes each edit a step of its own. ---

  // Moves a key to `time` (beats from the clip's start) with `values`; its
  // tangent flags stay, and so does the text of every number that keeps its
  // value. Refused when the time leaves the clip (0 to its length) or
  // reaches a neighbour key's, when the count of values is wrong, or when
  // the key is made by an 'every' pattern (edit the pattern's line).
  EditResult moveKey(const KeyRef& key, float time, const std::vector<float>& values, uint32_t group = 0);
  // One component of a key's values.
  EditResult setKeyValue(const KeyRef& key, int32_t component, float value, uint32_t group = 0);
  // Sets the key of the track at `time`: replaces the values of a key at
  // that time (within 1e-4 beats), else inserts a key there (a track
  // 'initial' takes it in place of that word); when the clip has no track
  // of the parameter, adds one (a line after its last track, aligned with
  // its first). Hermite keys come without flags (smooth).
  EditResult setKey(const std::string& clip, const KeySetting& key, uint32_t group = 0);
  // Several keys of one clip in one write and one undo step (the camera's
  // four tracks).
  EditResult setKeys(const std::string& clip, const std::vector<KeySetting>& keys, const std::string& label,
                     uint32_t group = 0);
  // Deletes a key; deleting a track's only key deletes the track (its
  // line), so the parameter goes back to what the clips before and the
  // initial value give.
  EditResult deleteKey(const KeyRef& key, uint32_t group = 0);
  // A clip's interpolation kind (0 step, 1 linear, 2 catmull, 3 cosine,
  // 4 hermite: how every track of the clip eases between its keys), the
  // word after the clip's range on its line. Refused when a key's tangent
  // flags would be left in a clip that is not hermite.
  EditResult setClipKind(const std::string& clip, int32_t kind, uint32_t group = 0);
  // A key's tangent in a hermite clip (0 a corner, each side keeping its
  // segment's slope; 1 the slope of the segment after the key, 2 of the
  // one before it; 3 their average, smooth, the default, which is written
  // as no flags). Refused for a key made by an
  // 'every' pattern and in a clip that is not hermite.
  EditResult setKeyFlags(const KeyRef& key, int32_t flags, uint32_t group = 0);
  // A parameter's initial value (params.txt).
  EditResult setInitialValue(const std::string& param, int32_t component, float value, uint32_t group = 0);

  // Writes back the lines before the last edit, or after the next undone
  // one. Refused when the file changed since (by someone else).
  EditResult undo();
  EditResult redo();
  const EditHistory& history() const { return history_; }
  uint32_t newGroup() { return ++lastGroup_; }

 private:
  struct Snapshot {
    uint64_t hash = 0;  // of the bytes read or written
  };
  bool readFolder(std::string& error);
  void parse();
  std::string describeMissing(const KeyRef& key) const;
  bool planMove(const project::Clip& clip, const project::Track& track, int32_t key, float time,
                const std::vector<float>& values, std::vector<TextReplacement>& out, std::string& why) const;
  bool planKey(const project::Clip& clip, const KeySetting& key, std::vector<TextReplacement>& out,
               std::string& why) const;
  bool planDelete(const project::Clip& clip, const project::Track& track, int32_t key,
                  std::vector<TextReplacement>& out, std::string& why) const;
  // False (and the folder read again) when the file's bytes are no longer
  // what the editor read or wrote.
  bool unchangedOnDisk(const std::string& path, std::string& why);
  bool write(const std::string& path, const std::string& text, std::string& why);
  // `path` is a copy: the project that named it is replaced on the way.
  EditResult commit(std::string path, std::vector<TextReplacement> replacements, const std::string& label,
                    uint32_t group);
  EditResult step(bool back);

  std::string dir_;
  std::vector<std::string> order_;              // params.txt, then the sources in reading order
  std::map<std::string, std::string> texts_;    // by path
  std::map<std::string, Snapshot> snapshots_;   // what was read, by path
  project::Project project_;
  std::string error_;
  EditHistory history_;
  uint32_t lastGroup_ = 0;
  uint64_t revision_ = 0;
};
