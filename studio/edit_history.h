// The undo and redo history of the studio's source edits: every step is the
// lines of one file that an edit replaced and what replaced them, with a
// hash of the whole file before and after, so that undo writes back exactly
// the previous bytes and refuses when the file is no longer what the edit
// left (an edit made outside the studio since). Text only: reading and
// writing the files is the source editor's (studio/source_edit.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A hash of a file's bytes (64-bit FNV-1a).
uint64_t sourceHash(const std::string& text);

// The lines of `text`, each with its line ending; a last line without one
// stays without. Joining them gives `text` back byte for byte.
std::vector<std::string> splitKeepingEndings(const std::string& text);

// One undo step.
struct SourceChange {
  std::string path;                 // the file
  size_t firstLine = 0;             // index (from 0) of the first line replaced
  std::vector<std::string> before;  // the lines replaced, with their endings
  std::vector<std::string> after;   // what replaced them
  uint64_t hashBefore = 0;          // of the whole file
  uint64_t hashAfter = 0;
  std::string label;                // what the edit did ("move key 2 of camera.fov in ignition.wide")
  uint32_t group = 0;               // edits of one drag share a non-zero group
};

// The change from `before` to `after` (the whole texts of `path`): the
// lines between their common beginning and common end.
SourceChange describeChange(const std::string& path, const std::string& before, const std::string& after,
                            const std::string& label, uint32_t group);

// `text` with the change applied (forward) or taken back; false, with
// `text` untouched, when `text` is not what the change starts from.
bool applyChange(const SourceChange& change, std::string& text);
bool revertChange(const SourceChange& change, std::string& text);

class EditHistory {
 public:
  explicit EditHistory(size_t limit = 2000) : limit_(limit) {}

  // A new step after the current one (the redo steps are dropped). A change
  // of the same non-zero group as the current step, on the same file and
  // starting from what that step left, joins it: a drag is one step.
  void record(const std::string& path, const std::string& before, const std::string& after, const std::string& label,
              uint32_t group);

  bool canUndo() const { return current_ > 0; }
  bool canRedo() const { return current_ < steps_.size(); }
  // The step undo takes back, or the one redo makes again; null if none.
  const SourceChange* undoStep() const { return canUndo() ? &steps_[current_ - 1] : nullptr; }
  const SourceChange* redoStep() const { return canRedo() ? &steps_[current_] : nullptr; }
  // Moves over the step once its file was written.
  void stepBack() { if (canUndo()) --current_; }
  void stepForward() { if (canRedo()) ++current_; }

  size_t size() const { return steps_.size(); }
  const std::vector<SourceChange>& steps() const { return steps_; }
  void clear();

 private:
  std::vector<SourceChange> steps_;
  size_t current_ = 0;  // steps before it are done, from it on undone
  size_t limit_;        // the oldest steps go beyond it
};
