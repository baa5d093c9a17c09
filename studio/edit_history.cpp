// Undo steps as replaced line ranges, and the history that holds them.
#include "studio/edit_history.h"

#include <algorithm>

// Turns whole-file edits into line-range steps and replays them in either direction. record()
// describes an edit with describeChange(), which keeps only the differing lines and the two file
// hashes. applyChange() and revertChange() share replaceLines(), with the two sides swapped, and
// it changes the text only if every check passes. The history itself is a list with a position in
// it: steps before the position are done, those after it can be redone.
uint64_t sourceHash(const std::string& text) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::vector<std::string> splitKeepingEndings(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // The newline belongs to its line; a last line without one runs to the end of the text.
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

SourceChange describeChange(const std::string& path, const std::string& before, const std::string& after,
                            const std::string& label, uint32_t group) {
  const std::vector<std::string> a = splitKeepingEndings(before), b = splitKeepingEndings(after);
  size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  // The common end may not reach into the common beginning, or a line would count twice. Going
  // from two equal lines to one gives head 1 and tail 0, so one line is replaced by none.
  size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  SourceChange change;
  change.path = path;
  change.firstLine = head;
  change.before.assign(a.begin() + static_cast<std::ptrdiff_t>(head), a.end() - static_cast<std::ptrdiff_t>(tail));
  change.after.assign(b.begin() + static_cast<std::ptrdiff_t>(head), b.end() - static_cast<std::ptrdiff_t>(tail));
  change.hashBefore = sourceHash(before);
  change.hashAfter = sourceHash(after);
  change.label = label;
  change.group = group;
  return change;
}

namespace {
// Replaces `from` at `first` in the lines of `text` by `to`; false unless
// `text` hashes to `expected` and the result to `result`.
bool replaceLines(std::string& text, size_t first, const std::vector<std::string>& from,
                  const std::vector<std::string>& to, uint64_t expected, uint64_t result) {
  if (sourceHash(text) != expected) return false;
  std::vector<std::string> lines = splitKeepingEndings(text);
  // Checked before the loop, which would otherwise index past the last line.
  if (first + from.size() > lines.size()) return false;
  for (size_t i = 0; i < from.size(); ++i)
    if (lines[first + i] != from[i]) return false;
  std::string out;
  for (size_t i = 0; i < first; ++i) out += lines[i];
  for (const std::string& line : to) out += line;
  for (size_t i = first + from.size(); i < lines.size(); ++i) out += lines[i];
  // The result is built aside and checked too, so a false return leaves text untouched.
  if (sourceHash(out) != result) return false;
  text = std::move(out);
  return true;
}
}  // namespace

bool applyChange(const SourceChange& change, std::string& text) {
  return replaceLines(text, change.firstLine, change.before, change.after, change.hashBefore, change.hashAfter);
}

bool revertChange(const SourceChange& change, std::string& text) {
  return replaceLines(text, change.firstLine, change.after, change.before, change.hashAfter, change.hashBefore);
}

void EditHistory::record(const std::string& path, const std::string& before, const std::string& after,
                         const std::string& label, uint32_t group) {
  // Drops the undone steps first, so that back() below is the current step.
  steps_.resize(current_);
  if (group != 0 && !steps_.empty()) {
    SourceChange& last = steps_.back();
    if (last.group == group && last.path == path && last.hashAfter == sourceHash(before)) {
      std::string start = before;
      // Taking the last step back recovers the text from before the drag: values going 1 to 2,
      // then 2 to 3, become one step from 1 to 3. If that fails, the edit becomes a step of its
      // own.
      if (revertChange(last, start)) {
        last = describeChange(path, start, after, label, group);
        // A drag that ends where it began leaves nothing to undo.
        if (last.hashBefore == last.hashAfter) steps_.pop_back();
        current_ = steps_.size();
        return;
      }
    }
  }
  steps_.push_back(describeChange(path, before, after, label, group));
  // The oldest steps go first, and the position is then set to the end of the shortened list.
  if (steps_.size() > limit_) steps_.erase(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(steps_.size() - limit_));
  current_ = steps_.size();
}

void EditHistory::clear() {
  steps_.clear();
  current_ = 0;
}
