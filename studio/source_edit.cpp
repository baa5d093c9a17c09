// Source edits: each edit plans replacements of byte ranges in one file
// (from the positions the compiler's parser recorded), the whole project is
// parsed and checked again with the new text, and only then the file is
// written.
#include "studio/source_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "devkit/file_output.h"
#include "devkit/whole_file.h"
#include "timeline/project_codes.h"
#include "tools/project_compiler/project_folder.h"
#include "tools/project_compiler/value_ranges.h"

namespace {

// Edits keys, initial values, tangent flags and clip kinds directly in the project's source texts,
// so that what an edit does not touch stays as it was typed. The edit methods look up their target
// in project_, plan byte ranges against texts_ and pass them to commit(), while undo() and redo()
// replay recorded changes through step(). The spans in project_ are offsets into texts_, so the
// two have to come from the same reading of the folder. The hashes in snapshots_ tell whether a
// file on disk still holds the text that was read. open() comes first, because it fills all of
// these and empties the history.
constexpr float kSameTime = 1e-4f;  // beats: a key this close is the key at that time

// '\n' is not a blank here, so the scans that skip blanks stop at the end of a line. '\r' is one,
// so the ending of a "\r\n" line counts as trailing blanks.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Offset of the first byte of line `number` (from 1), or text.size().
size_t lineBegin(const std::string& text, int number) {
  size_t at = 0;
  for (int n = 1; n < number && at < text.size(); ++n) {
    const size_t end = text.find('\n', at);
    // The text has fewer lines than asked for. Callers get text.size(), an offset they can still
    // insert at.
    if (end == std::string::npos) return text.size();
    at = end + 1;
  }
  return at;
}

// Offset of the '\n' that ends the line holding `at` (or text.size()).
size_t lineEnd(const std::string& text, size_t at) {
  const size_t end = text.find('\n', at);
  return end == std::string::npos ? text.size() : end;
}

// Words of a span of plain words (a key: "@t v v v"), with the blanks
// between them.
void splitWords(const std::string& text, std::vector<std::string>& words, std::vector<std::string>& gaps) {
  words.clear();
  gaps.clear();
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i;
    while (j < text.size() && !isBlank(text[j])) ++j;
    words.push_back(text.substr(i, j - i));
    size_t k = j;
    while (k < text.size() && isBlank(text[k])) ++k;
    // A gap is kept only when a word follows it, so trailing blanks are dropped and a text with
    // words has exactly one gap fewer than words. rewriteKey() relies on that to put the key
    // together again.
    if (k < text.size()) gaps.push_back(text.substr(j, k - j));
    i = k;
  }
}

// A key made by repeating an 'every' pattern: its text is the pattern's.
bool fromPattern(const project::Key& key) { return key.span.empty(); }

// Keys are indexed from 0 in the code and counted from 1 in messages: index 0 reads "key 1".
std::string keyNumber(int32_t key) { return "key " + std::to_string(key + 1); }

std::string where(const project::Clip& clip, const project::Track& track, int32_t key, int line) {
  return clip.file + ":" + std::to_string(line) + ": clip '" + clip.name + "', track '" + track.paramName + "', " +
         keyNumber(key);
}

// Builds a key with single spaces. The flags are copied only from an old key that had them written
// out, so a new key (null `old`) gets none. With empty `values` the result is just the first word,
// such as "@4/1", which rewriteKey() uses to replace the time alone.
std::string keyText(float time, const project::Key* old, const std::vector<float>& values) {
  std::string text = "@" + formatSourceNumber(time);
  if (old && old->flagsWritten) text += "/" + std::to_string(old->flags);
  for (float v : values) text += " " + formatSourceNumber(v);
  return text;
}

}  // namespace

// The shortest decimal text that reads back as exactly the same float. Writing a number and
// parsing it again therefore never changes it, and 0.1f comes out as "0.1" instead of its
// nine-digit expansion. Negative zero is written as "0".
std::string formatSourceNumber(float value) {
  if (value == 0.0f) return "0";
  char text[40];
  // Plain decimals where they fit in nine digits, the exponent form
  // beyond.
  const float size = std::fabs(value);
  const bool plain = size >= 1e-4f && size < 1e9f;
  // Nine significant digits are enough to restore any finite float, so the loop ends with a usable
  // text at the latest there. In the plain range a short form with an exponent is passed over: 100
  // gives "1e+02" with one and two digits, which reads back correctly but holds an 'e', and "100"
  // with three.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value && (!plain || !std::strchr(text, 'e'))) break;
  }
  return text;
}

// ---------------------------------------------------------------------------
// Reading

bool SourceEditor::open(const std::string& projectDir, std::string& error) {
  dir_ = projectDir;
  history_.clear();
  texts_.clear();
  snapshots_.clear();
  project_ = project::Project{};
  // revision_ goes up whenever project_ is replaced, here as well as in parse() and commit(), so a
  // holder of pointers into project_ can tell that they are out of date.
  ++revision_;
  if (!readFolder(error)) return false;
  parse();
  return true;
}

bool SourceEditor::readFolder(std::string& error) {
  std::vector<std::string> names;
  if (!project::listProjectSources(dir_, names, error)) return false;
  // params.txt has to be first: parse() and commit() take order_[0] as the parameter file and
  // everything from index 1 on as the other sources.
  std::vector<std::string> order{dir_ + "/params.txt"};
  for (const std::string& name : names) order.push_back(dir_ + "/" + name);
  // Everything is read into locals first, so one unreadable file leaves order_, texts_ and
  // snapshots_ as they were and still matching each other.
  std::map<std::string, std::string> texts;
  for (const std::string& path : order) {
    std::string text;
    if (!readWholeFile(path, text)) {
      error = "cannot read " + path;
      return false;
    }
    texts[path] = std::move(text);
  }
  order_ = std::move(order);
  texts_ = std::move(texts);
  snapshots_.clear();
  for (const auto& [path, text] : texts_) snapshots_[path].hash = sourceHash(text);
  return true;
}

// Parses texts_ into a fresh project and swaps it in only on success. After a failure project_
// still describes the last text that parsed, and error_ says why the current one does not.
void SourceEditor::parse() {
  project::Project parsed;
  std::vector<project::SourceText> sources;
  for (size_t i = 1; i < order_.size(); ++i) sources.push_back({order_[i], texts_[order_[i]]});
  error_.clear();
  if (project::parseProjectTexts({order_[0], texts_[order_[0]]}, sources, parsed, error_)) {
    project_ = std::move(parsed);
    ++revision_;
  }
}

// Reads the folder again and parses only if needed. The history is kept, so an undo may later meet
// a text that was changed elsewhere; step() checks for that.
bool SourceEditor::reload() {
  std::vector<std::string> oldOrder = order_;
  std::map<std::string, Snapshot> old = snapshots_;
  std::string error;
  if (!readFolder(error)) {
    // A folder that cannot be read keeps what was read last.
    error_ = error;
    // Counts as a change, because error_ is new to the caller even though the texts are the old
    // ones.
    return true;
  }
  // Comparing the order catches files that were added or removed; the hashes below catch files
  // whose text differs.
  bool changed = order_ != oldOrder;
  for (const auto& [path, snapshot] : snapshots_) changed |= !old.count(path) || old[path].hash != snapshot.hash;
  // An earlier error forces a parse even when no file changed. Otherwise the message from a folder
  // that was unreadable for a moment would stay in error_ and keep blocking edits after the folder
  // can be read again.
  if (changed || !error_.empty()) parse();
  return changed;
}

// The pointer goes into project_ and dies when project_ is replaced, which reload(), parse() and
// commit() can all do. The same holds for findTrack() and findKey().
const project::Clip* SourceEditor::findClip(const std::string& name) const {
  for (const project::Clip& clip : project_.clips)
    if (clip.name == name) return &clip;
  return nullptr;
}

const project::Track* SourceEditor::findTrack(const std::string& clip, const std::string& param) const {
  const project::Clip* c = findClip(clip);
  if (!c) return nullptr;
  for (const project::Track& track : c->tracks)
    if (track.paramName == param) return &track;
  return nullptr;
}

// Null for a missing clip or track as well as for an index out of range, so the edit methods test
// it before they hand ref.key to a planner, which indexes without checking.
const project::Key* SourceEditor::findKey(const KeyRef& key) const {
  const project::Track* track = findTrack(key.clip, key.param);
  if (!track || key.key < 0 || static_cast<size_t>(key.key) >= track->keys.size()) return nullptr;
  return &track->keys[static_cast<size_t>(key.key)];
}

// ---------------------------------------------------------------------------
// Planning replacements

namespace {

// A replacement of [begin, end) by `text` that keeps the column of what
// follows on the line: when a run of two or more spaces follows (an aligned
// column), it grows or shrinks by what the text shrank or grew, down to two.
TextReplacement keepColumn(const std::string& source, size_t begin, size_t end, const std::string& text) {
  // Only spaces are counted, not tabs, because a tab's width is not known here and the column
  // could not be kept by counting bytes.
  size_t blanks = end;
  while (blanks < source.size() && source[blanks] == ' ') ++blanks;
  const size_t run = blanks - end;
  const bool followed = blanks < source.size() && source[blanks] != '\n' && source[blanks] != '\r';
  if (run < 2 || !followed) return {begin, end, text};
  // With five spaces behind the old text, a text three bytes longer leaves two and the next column
  // stays put. Four bytes longer would leave one, so two are kept and the column moves by one. A
  // text one byte shorter gets six.
  const long delta = static_cast<long>(text.size()) - static_cast<long>(end - begin);
  const long pad = std::max(2L, static_cast<long>(run) - delta);
  // The replaced range runs on over the old spaces, since they are written anew as part of the
  // text.
  return {begin, blanks, text + std::string(static_cast<size_t>(pad), ' ')};
}

// A key's words rewritten: a word whose number did not change stays as it
// was written, and so do the blanks between the words.
std::string rewriteKey(const std::string& old, float time, const project::Key& key, const std::vector<float>& values) {
  std::vector<std::string> words, gaps;
  splitWords(old, words, gaps);
  // If the words do not pair up as one time and one number per component, there is no telling
  // which word to keep, so the whole key is written afresh with single spaces.
  if (words.size() != values.size() + 1 || gaps.size() + 1 != words.size()) return keyText(time, &key, values);
  // Unchanged numbers keep their spelling: in "@4  0.50 1", setting the second value to 2 gives
  // "@4  0.50 2", with the double space and the "0.50" intact.
  if (time != key.time) words[0] = keyText(time, &key, {});
  for (size_t j = 0; j < values.size(); ++j)
    if (j >= key.values.size() || values[j] != key.values[j]) words[j + 1] = formatSourceNumber(values[j]);
  std::string text = words[0];
  for (size_t j = 1; j < words.size(); ++j) text += gaps[j - 1] + words[j];
  return text;
}

// The blanks right before `at` on its line.
size_t blanksBefore(const std::string& text, size_t at) {
  size_t b = at;
  while (b > 0 && isBlank(text[b - 1])) --b;
  return b;
}

// The blanks to put between a new key and `key`: those before `key`,
// unless they are the padding after the track's name or a line's
// indentation (then two spaces).
std::string gapBefore(const std::string& text, const project::Track& track, const project::Key& key) {
  const size_t begin = blanksBefore(text, key.span.begin);
  // A key at the start of a line or right after the track's name has layout before it, not a
  // separator. Copying, say, twelve spaces of padding would push the new key far away from its
  // neighbour.
  if (begin == track.nameSpan.end || begin == lineBegin(text, key.line) || begin == key.span.begin) return "  ";
  return text.substr(begin, key.span.begin - begin);
}

// `content` as a new line after line `line`, ended as the file ends its
// lines ("\r\n" or "\n").
TextReplacement lineAfter(const std::string& text, int line, const std::string& content) {
  const std::string ending = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  const size_t end = lineEnd(text, lineBegin(text, line));
  // The last line has no newline of its own, so the ending goes before the new line instead of
  // after it, and the text still ends without one.
  if (end == text.size()) return {end, end, ending + content};
  return {end + 1, end + 1, content + ending};
}

// `text` with the replacements made; false when two overlap. Insertions at
// one place keep the order given.
bool applyReplacements(const std::string& text, std::vector<TextReplacement> reps, std::string& out) {
  // The sort has to be stable: two new tracks set in one edit are both inserted after the clip's
  // last line, at the same offset, and should come out in the order they were planned.
  std::stable_sort(reps.begin(), reps.end(),
                   [](const TextReplacement& a, const TextReplacement& b) { return a.begin < b.begin; });
  out.clear();
  size_t at = 0;
  for (const TextReplacement& r : reps) {
    // `at` is the end of the previous replacement. Starting exactly there is allowed, so
    // neighbouring ranges and several insertions at one offset pass; starting before it is an
    // overlap.
    if (r.begin < at || r.end < r.begin || r.end > text.size()) return false;
    out.append(text, at, r.begin - at);
    out += r.text;
    at = r.end;
  }
  out.append(text, at, std::string::npos);
  return true;
}

}  // namespace

// Plans a new time and new values for the written key `k`, which the caller has already found to
// exist. `out` gains a replacement only when every check passes; otherwise `why` says which one
// failed.
bool SourceEditor::planMove(const project::Clip& clip, const project::Track& track, int32_t k, float time,
                            const std::vector<float>& values, std::vector<TextReplacement>& out,
                            std::string& why) const {
  const project::Key& key = track.keys[static_cast<size_t>(k)];
  const std::string at = where(clip, track, k, key.line);
  if (fromPattern(key)) {
    why = at + ": the key is made by the repeated pattern of that line; edit the pattern";
    return false;
  }
  const size_t components = project_.params[static_cast<size_t>(track.param)].initialValues.size();
  if (values.size() != components) {
    why = at + ": '" + track.paramName + "' has " + std::to_string(components) + " components, not " +
          std::to_string(values.size());
    return false;
  }
  for (float v : values) {
    if (!std::isfinite(v)) {
      why = at + ": a value is not a finite number";
      return false;
    }
  }
  // Edits of a value alone pass the key's own time back and skip the time checks, so they cannot
  // fail on where the key stands.
  if (time != key.time) {
    const float length = clip.end - clip.start;
    // Key times count from the clip's start, so the limit is its length and not its end: a clip
    // from 8 to 24 takes times from 0 to 16. Written as a negated test, it also refuses a time
    // that is not a number.
    if (!(time >= 0.0f && time <= length)) {
      why = at + ": the time " + formatSourceNumber(time) + " lies outside the clip (0 to " +
            formatSourceNumber(length) + ")";
      return false;
    }
    // Times have to rise strictly from key to key. A move may not pass or meet a neighbour, so key
    // indices keep their meaning after it.
    if (k > 0 && !(track.keys[static_cast<size_t>(k - 1)].time < time)) {
      why = at + ": the time " + formatSourceNumber(time) + " is not after " + keyNumber(k - 1) + " at " +
            formatSourceNumber(track.keys[static_cast<size_t>(k - 1)].time);
      return false;
    }
    if (static_cast<size_t>(k + 1) < track.keys.size() && !(time < track.keys[static_cast<size_t>(k + 1)].time)) {
      why = at + ": the time " + formatSourceNumber(time) + " is not before " + keyNumber(k + 1) + " at " +
            formatSourceNumber(track.keys[static_cast<size_t>(k + 1)].time);
      return false;
    }
  }
  const std::string& text = texts_.at(clip.file);
  const std::string old = text.substr(key.span.begin, key.span.end - key.span.begin);
  out.push_back(keepColumn(text, key.span.begin, key.span.end, rewriteKey(old, time, key, values)));
  return true;
}

// Sets a parameter at a time within the clip, by the first case that fits: change the key already
// there, add a track, turn 'initial' into a key, or insert a key next to a written one or below a
// pattern.
bool SourceEditor::planKey(const project::Clip& clip, const KeySetting& setting, std::vector<TextReplacement>& out,
                           std::string& why) const {
  const std::string clipAt = clip.file + ":" + std::to_string(clip.line) + ": clip '" + clip.name + "'";
  const int param = project_.findParam(setting.param);
  if (param < 0) {
    why = clipAt + ": no parameter '" + setting.param + "'";
    return false;
  }
  const size_t components = project_.params[static_cast<size_t>(param)].initialValues.size();
  if (setting.values.size() != components) {
    why = clipAt + ": '" + setting.param + "' has " + std::to_string(components) + " components, not " +
          std::to_string(setting.values.size());
    return false;
  }
  for (float v : setting.values) {
    if (!std::isfinite(v)) {
      why = clipAt + ": a value of '" + setting.param + "' is not a finite number";
      return false;
    }
  }
  const project::Track* track = nullptr;
  for (const project::Track& t : clip.tracks)
    if (t.param == param) track = &t;
  if (track) {
    for (size_t k = 0; k < track->keys.size(); ++k) {
      // A key within the tolerance is changed in place and keeps its own time: a setting at
      // 4.00005 changes the key at 4 instead of adding a second one just beside it.
      if (std::fabs(track->keys[k].time - setting.time) <= kSameTime)
        return planMove(clip, *track, static_cast<int32_t>(k), track->keys[k].time, setting.values, out, why);
    }
  }
  const float length = clip.end - clip.start;
  if (!(setting.time >= 0.0f && setting.time <= length)) {
    why = clipAt + ": the time " + formatSourceNumber(setting.time) + " lies outside the clip (0 to " +
          formatSourceNumber(length) + ")";
    return false;
  }
  const std::string& text = texts_.at(clip.file);
  const std::string newKey = keyText(setting.time, nullptr, setting.values);

  if (!track) {
    // A new line after the clip's last track, indented and aligned as its
    // first track is.
    std::string indent = "  ";
    size_t column = 0;
    if (!clip.tracks.empty()) {
      const project::Track& first = clip.tracks.front();
      const size_t begin = lineBegin(text, first.line);
      indent = text.substr(begin, first.nameSpan.begin - begin);
      // Only a written key on the track's own line shows a column to align with. Otherwise
      // `column` stays 0 and a single space follows the name.
      if (!first.keys.empty() && first.keys.front().line == first.line && !fromPattern(first.keys.front()))
        column = first.keys.front().span.begin - begin;
    }
    std::string line = indent + setting.param;
    // If the first track's key starts at column 16 and indent plus name take 7, nine spaces bring
    // the new key to column 16 too. A name that reaches to the column or beyond still gets one
    // space.
    line += std::string(line.size() + 1 < column ? column - line.size() : 1, ' ');
    out.push_back(lineAfter(text, clip.lastLine, line + newKey));
    return true;
  }

  const std::vector<project::Key>& keys = track->keys;
  if (keys.empty()) {  // 'initial' becomes the key
    out.push_back({track->initialSpan.begin, track->initialSpan.end, newKey});
    return true;
  }
  // Relies on keys in rising time. With keys at 0, 4 and 8 and a setting at 6, `i` stops at 2:
  // `prev` is the key at 4 and `next` the key at 8.
  size_t i = 0;
  while (i < keys.size() && keys[i].time < setting.time) ++i;
  const project::Key* prev = i > 0 ? &keys[i - 1] : nullptr;
  const project::Key* next = i < keys.size() ? &keys[i] : nullptr;
  if (next && !fromPattern(*next)) {
    // Before the next key, with the blanks that stood before it.
    const std::string gap = gapBefore(text, *track, *next);
    // With two spaces between the keys, "@4 1  @8 2" becomes "@4 1  @6 5  @8 2".
    out.push_back({next->span.begin, next->span.begin, newKey + gap});
    return true;
  }
  // Reached when the new key comes last, or when the next key belongs to a pattern and has no text
  // of its own to insert before. The written key on the left then gives the place and the gap.
  if (prev && !fromPattern(*prev)) {
    const std::string gap = gapBefore(text, *track, *prev);
    out.push_back({prev->span.end, prev->span.end, gap + newKey});
    return true;
  }
  if (!next) {
    // After a repeated pattern: a line of its own, under the pattern.
    const size_t begin = lineBegin(text, track->line);
    // The first word after the track's name sets the column, so the new line stands directly under
    // the pattern.
    size_t first = track->nameSpan.end;
    while (first < text.size() && isBlank(text[first])) ++first;
    out.push_back(lineAfter(text, track->lastLine, std::string(first - begin, ' ') + newKey));
    return true;
  }
  // Here the next key comes from a pattern, and so does the one before it if there is one. No
  // written key is left to place the new one beside.
  why = where(clip, *track, static_cast<int32_t>(i), next->line) + ": the time " + formatSourceNumber(setting.time) +
        " falls inside the repeated pattern of that line; edit the pattern";
  return false;
}

bool SourceEditor::planDelete(const project::Clip& clip, const project::Track& track, int32_t k,
                              std::vector<TextReplacement>& out, std::string& why) const {
  const project::Key& key = track.keys[static_cast<size_t>(k)];
  if (fromPattern(key)) {
    why = where(clip, track, k, key.line) + ": the key is made by the repeated pattern of that line; edit the pattern";
    return false;
  }
  const std::string& text = texts_.at(clip.file);
  const size_t begin = lineBegin(text, key.line);
  const size_t end = lineEnd(text, begin);
  // Cutting from `begin` to here takes the newline along, so no empty line remains. A last line
  // without a newline ends with the text.
  const size_t afterLine = end < text.size() ? end + 1 : end;
  // What else the line holds: the track's name, other keys, a comment.
  size_t comment = key.span.end;
  while (comment < end && text[comment] != '#') ++comment;
  bool otherKeys = false;
  // Keys made by a pattern count as well, since their line is the pattern's and has to stay.
  for (const project::Key& other : track.keys) otherKeys |= &other != &key && other.line == key.line;
  const bool headLine = key.line == track.line;

  if (track.keys.size() == 1) {
    // The track goes: its line, or its words where a comment follows.
    if (comment < end) {
      out.push_back({track.nameSpan.begin, blanksBefore(text, comment), ""});
    } else {
      out.push_back({begin, afterLine, ""});
    }
    return true;
  }
  if (otherKeys) {
    // Another key on the line: the next one takes this one's place, or the
    // last one goes with the blanks before it.
    const project::Key* following = nullptr;
    for (const project::Key& other : track.keys)
      if (other.line == key.line && other.span.begin > key.span.begin && !following) following = &other;
    if (following && !fromPattern(*following)) {
      // From "@0 1  @4 2  @8 3", deleting the key at 4 cuts from "@4" up to "@8" and leaves "@0 1
      // @8 3". Deleting the key at 8 cuts the blanks before it too, so nothing trails behind "@4
      // 2".
      out.push_back({key.span.begin, following->span.begin, ""});
    } else {
      out.push_back({blanksBefore(text, key.span.begin), key.span.end, ""});
    }
    return true;
  }
  if (!headLine) {
    // A line of its own (under the track): the line goes, or only the key
    // where a comment stays.
    if (comment < end) {
      out.push_back({key.span.begin, comment, ""});
    } else {
      out.push_back({begin, afterLine, ""});
    }
    return true;
  }
  // The only key on the track's line, more keys below: the next line's
  // words move up into its place.
  int nextLine = 0;
  for (const project::Key& other : track.keys)
    if (other.line > key.line && (nextLine == 0 || other.line < nextLine)) nextLine = other.line;
  const size_t nextBegin = lineBegin(text, nextLine);
  const size_t nextEnd = lineEnd(text, nextBegin);
  size_t first = nextBegin;
  while (first < nextEnd && isBlank(text[first])) ++first;
  size_t last = first;
  while (last < nextEnd && text[last] != '#') ++last;
  last = blanksBefore(text, last);
  if (last < first) last = first;
  // The words are copied as they stand, so a line with several keys or a pattern moves up whole.
  // The copy and the cut lie on different lines and cannot overlap.
  out.push_back({key.span.begin, key.span.end, text.substr(first, last - first)});
  // A '\r' at this point is only the line's ending, nothing worth keeping, so the whole line goes.
  if (last < nextEnd && text[last] != '\r') {
    out.push_back({first, last, ""});  // its comment stays on its line
  } else {
    out.push_back({nextBegin, nextEnd < text.size() ? nextEnd + 1 : nextEnd, ""});
  }
  return true;
}

// ---------------------------------------------------------------------------
// Edits

namespace {
EditResult refused(const std::string& why) {
  EditResult result;
  result.message = why;
  return result;
}
}  // namespace

EditResult SourceEditor::moveKey(const KeyRef& ref, float time, const std::vector<float>& values, uint32_t group) {
  const project::Clip* clip = findClip(ref.clip);
  const project::Track* track = findTrack(ref.clip, ref.param);
  if (!clip || !track || !findKey(ref)) return refused(describeMissing(ref));
  std::vector<TextReplacement> reps;
  std::string why;
  if (!planMove(*clip, *track, ref.key, time, values, reps, why)) return refused(why);
  const std::string label = "moved " + keyNumber(ref.key) + " of " + ref.param + " in " + ref.clip + " to @" +
                            formatSourceNumber(time);
  return commit(clip->file, reps, label, group);
}

// Changes one component by planning a move to the key's own time with the other components as they
// are, so planMove() makes the same checks for both kinds of edit.
EditResult SourceEditor::setKeyValue(const KeyRef& ref, int32_t component, float value, uint32_t group) {
  const project::Key* key = findKey(ref);
  if (!key) return refused(describeMissing(ref));
  if (component < 0 || static_cast<size_t>(component) >= key->values.size())
    return refused(ref.param + " has no component " + std::to_string(component));
  std::vector<float> values = key->values;
  values[static_cast<size_t>(component)] = value;
  const project::Clip* clip = findClip(ref.clip);
  std::vector<TextReplacement> reps;
  std::string why;
  if (!planMove(*clip, *findTrack(ref.clip, ref.param), ref.key, key->time, values, reps, why)) return refused(why);
  const std::string label = "set " + keyNumber(ref.key) + " of " + ref.param + " in " + ref.clip + " to " +
                            formatSourceNumber(value);
  return commit(clip->file, reps, label, group);
}

EditResult SourceEditor::setKey(const std::string& clip, const KeySetting& key, uint32_t group) {
  return setKeys(clip, {key}, "set a key of " + key.param + " in " + clip + " at @" + formatSourceNumber(key.time),
                 group);
}

// Plans all settings before the single commit(), so either every key is set or none is. They share
// one clip, hence one file, and make one change in the history.
EditResult SourceEditor::setKeys(const std::string& clipName, const std::vector<KeySetting>& keys,
                                 const std::string& label, uint32_t group) {
  const project::Clip* clip = findClip(clipName);
  if (!clip) return refused("no clip '" + clipName + "'");
  std::vector<TextReplacement> reps;
  for (size_t i = 0; i < keys.size(); ++i) {
    // Every key is planned against the same unedited text. Two new keys of one track, at 3 and
    // then at 2, could both be inserted before the key at 4 and would stand in the order given,
    // not in the order of time.
    for (size_t j = 0; j < i; ++j)
      if (keys[j].param == keys[i].param) return refused("two keys of " + keys[i].param + " in one edit");
    std::string why;
    if (!planKey(*clip, keys[i], reps, why)) return refused(why);
  }
  return commit(clip->file, reps, label, group);
}

EditResult SourceEditor::deleteKey(const KeyRef& ref, uint32_t group) {
  const project::Clip* clip = findClip(ref.clip);
  const project::Track* track = findTrack(ref.clip, ref.param);
  if (!clip || !track || !findKey(ref)) return refused(describeMissing(ref));
  std::vector<TextReplacement> reps;
  std::string why;
  if (!planDelete(*clip, *track, ref.key, reps, why)) return refused(why);
  // The label is made before commit(), which replaces project_ and with it the track that `track`
  // points to.
  const std::string label = track->keys.size() == 1
                                ? "deleted the track " + ref.param + " of " + ref.clip + " with its only key"
                                : "deleted " + keyNumber(ref.key) + " of " + ref.param + " in " + ref.clip;
  return commit(clip->file, reps, label, group);
}

EditResult SourceEditor::setInitialValue(const std::string& paramName, int32_t component, float value,
                                         uint32_t group) {
  const int index = project_.findParam(paramName);
  if (index < 0) return refused("no parameter '" + paramName + "'");
  const project::Param& param = project_.params[static_cast<size_t>(index)];
  if (component < 0 || static_cast<size_t>(component) >= param.valueSpans.size())
    return refused(paramName + " has no component " + std::to_string(component));
  if (!std::isfinite(value)) return refused(paramName + ": the value is not a finite number");
  const project::SourceSpan span = param.valueSpans[static_cast<size_t>(component)];
  const std::string& text = texts_.at(project_.paramsFile);
  // Replaces the number of this one component; the other components of the parameter keep their
  // spelling.
  std::vector<TextReplacement> reps{keepColumn(text, span.begin, span.end, formatSourceNumber(value))};
  return commit(project_.paramsFile, reps,
                "set the initial value of " + paramName + " to " + formatSourceNumber(value), group);
}

EditResult SourceEditor::setKeyFlags(const KeyRef& ref, int32_t flags, uint32_t group) {
  const project::Key* key = findKey(ref);
  if (!key) return refused(describeMissing(ref));
  const project::Clip* clip = findClip(ref.clip);
  const project::Track* track = findTrack(ref.clip, ref.param);
  if (flags < 0 || flags > 3) return refused("no tangent flags " + std::to_string(flags) + " (0 to 3)");
  if (clip->interpolation != InterpolationHermite)
    return refused(where(*clip, *track, ref.key, key->line) + ": tangents belong to hermite clips only");
  if (fromPattern(*key))
    return refused(where(*clip, *track, ref.key, key->line) + ": the key is made by the repeated pattern (edit its line)");
  // The key's first word, "@time[/flags]": its time as written.
  const std::string& text = texts_.at(clip->file);
  // This first word is split from the text itself instead of being built from key->time, so the
  // time keeps its spelling when only the flags change.
  size_t end = key->span.begin;
  while (end < key->span.end && !isBlank(text[end])) ++end;
  const std::string first = text.substr(key->span.begin, end - key->span.begin);
  const std::string time = first.substr(0, first.find('/'));
  // Flags 3 are written as no suffix at all: "@4/1 0.5" becomes "@4/2 0.5" for flags 2 and "@4
  // 0.5" for flags 3.
  const std::string word = flags == 3 ? time : time + "/" + std::to_string(flags);
  const std::string rest = text.substr(end, key->span.end - end);
  return commit(clip->file, {keepColumn(text, key->span.begin, key->span.end, word + rest)},
                "set the tangent of " + keyNumber(ref.key) + " of " + ref.param + " in " + ref.clip + " to " +
                    std::to_string(flags),
                group);
}

EditResult SourceEditor::setClipKind(const std::string& clipName, int32_t kind, uint32_t group) {
  // `kind` is the index into this list, so the order has to match the numbers callers pass, and
  // another name needs the upper bound of 4 below raised with it.
  static const char* const kKinds[] = {"step", "linear", "catmull", "cosine", "hermite"};
  const project::Clip* clip = findClip(clipName);
  if (!clip) return refused("no clip '" + clipName + "'");
  if (kind < 0 || kind > 4) return refused("no interpolation kind " + std::to_string(kind));
  const std::string& text = texts_.at(clip->file);
  // The clip's line: "clip <name> <start> <end> [kind] [blend] [# ...]".
  const size_t begin = lineBegin(text, clip->line), end = lineEnd(text, begin);
  size_t stop = text.find('#', begin);
  // The search for '#' runs through the whole text, so a hit on a later line has to be cut back to
  // the end of this one.
  if (stop == std::string::npos || stop > end) stop = end;
  std::vector<std::pair<size_t, size_t>> words;
  for (size_t i = begin; i < stop;) {
    while (i < stop && isBlank(text[i])) ++i;
    size_t j = i;
    while (j < stop && !isBlank(text[j])) ++j;
    if (j > i) words.emplace_back(i, j);
    i = j;
  }
  // Makes sure that the recorded line really is a clip line with a start and an end before words 3
  // and 4 are used as places to write.
  if (words.size() < 4 || text.compare(words[0].first, words[0].second - words[0].first, "clip") != 0)
    return refused(clip->file + ":" + std::to_string(clip->line) + ": not the line of clip '" + clipName + "'");
  bool named = false;
  if (words.size() > 4) {
    const std::string word = text.substr(words[4].first, words[4].second - words[4].first);
    // The fifth word may be a blend instead of a kind. It is replaced only if it is in the list;
    // otherwise the kind is inserted before it, so "clip a 0 8 <blend>" becomes "clip a 0 8 step
    // <blend>".
    for (const char* k : kKinds) named |= word == k;
  }
  // The kind's word replaced, or written after the range (a clip without
  // one is linear); a comment aligned after it keeps its column.
  const TextReplacement rep = named ? keepColumn(text, words[4].first, words[4].second, kKinds[kind])
                                    : keepColumn(text, words[3].second, words[3].second, std::string(" ") + kKinds[kind]);
  return commit(clip->file, {rep}, "set the easing of clip " + clipName + " to " + kKinds[kind], group);
}

// Meant for a failed findKey(): it repeats the lookup step by step and names the first part that
// is missing, the clip, the track or the key.
std::string SourceEditor::describeMissing(const KeyRef& ref) const {
  if (!findClip(ref.clip)) return "no clip '" + ref.clip + "'";
  const project::Track* track = findTrack(ref.clip, ref.param);
  if (!track) return "clip '" + ref.clip + "' has no track of " + ref.param;
  return "track " + ref.param + " of " + ref.clip + " has no " + keyNumber(ref.key) + " (it has " +
         std::to_string(track->keys.size()) + ")";
}

// ---------------------------------------------------------------------------
// Writing

bool SourceEditor::unchangedOnDisk(const std::string& path, std::string& why) {
  std::string disk;
  const bool read = readWholeFile(path, disk);
  if (read && sourceHash(disk) == snapshots_[path].hash) return true;
  why = path + (read ? ": changed on disk since the studio read it" : ": can no longer be read") +
        "; nothing was written (the studio reads the folder again)";
  // This can replace texts_ and project_, so pointers and spans taken from them are void after a
  // false result. Both callers return at once.
  reload();
  return false;
}

bool SourceEditor::write(const std::string& path, const std::string& text, std::string& why) {
  // The disk comes first: if writing fails, texts_ and the hash still describe the file as it was
  // read. Updating the hash afterwards keeps the studio's own write from looking like a change
  // made elsewhere.
  if (!writeFileReplacing(path, text, why)) return false;
  texts_[path] = text;
  snapshots_[path].hash = sourceHash(text);
  return true;
}

// Every edit except undo and redo goes through here. `path` is taken by value because callers pass
// a string that lives in project_, which is replaced below while the path is still needed for the
// history and the result.
EditResult SourceEditor::commit(std::string path, std::vector<TextReplacement> replacements,
                                const std::string& label, uint32_t group) {
  // While error_ is set, project_ may describe an older text than texts_ holds, so ranges planned
  // from its spans may not fit and are dropped.
  if (!error_.empty()) return refused("the project does not compile: " + error_ + " (edits wait until it does)");
  // A copy, not a reference: write() overwrites texts_[path], and the history and describeChange()
  // need the text from before.
  const std::string old = texts_.at(path);
  std::string text;
  if (!applyReplacements(old, std::move(replacements), text)) return refused(path + ": the edit overlaps itself");
  // An edit that changes nothing succeeds without touching the file or adding an empty step to the
  // history.
  if (text == old) {
    EditResult same;
    same.ok = true;
    same.message = label + " (the text stays as it is)";
    return same;
  }
  std::string error;
  if (!unchangedOnDisk(path, error)) return refused(error);
  // Other files saved elsewhere since: the check below takes them as they
  // are now (the edit's own file is as the plan read it).
  bool othersChanged = false;
  for (const std::string& other : order_) {
    std::string disk;
    // A file that cannot be read at the moment is skipped and takes part in the check with the
    // text read last.
    if (other == path || !readWholeFile(other, disk) || sourceHash(disk) == snapshots_[other].hash) continue;
    texts_[other] = disk;
    snapshots_[other].hash = sourceHash(disk);
    othersChanged = true;
  }
  // The whole project, parsed and checked with the new text.
  project::Project parsed;
  std::vector<project::SourceText> sources;
  for (size_t i = 1; i < order_.size(); ++i)
    sources.push_back({order_[i], order_[i] == path ? text : texts_.at(order_[i])});
  const project::SourceText params{order_[0], order_[0] == path ? text : texts_.at(order_[0])};
  if (!project::parseProjectTexts(params, sources, parsed, error)) {
    // The new texts and hashes are already stored, so a later reload() would see no difference.
    // Without this parse project_ would go on describing the old texts of those files.
    if (othersChanged) parse();  // what the other files hold now
    return refused(error);
  }
  // Only after the write succeeds do project_ and the history move on, so an edit that never
  // reached the file cannot be undone.
  if (!write(path, text, error)) return refused(error);
  project_ = std::move(parsed);
  ++revision_;
  history_.record(path, old, text, label, group);

  EditResult result;
  result.ok = true;
  result.message = label;
  result.file = path;
  const SourceChange change = describeChange(path, old, text, label, group);
  result.line = static_cast<int32_t>(change.firstLine) + 1;
  const int32_t lastLine = result.line + static_cast<int32_t>(std::max<size_t>(change.after.size(), 1)) - 1;
  for (const project::ValueWarning& warning : project::checkValueRanges(project_))
    if (warning.file == path && warning.line >= result.line && warning.line <= lastLine)
      result.warnings.push_back(warning.text);
  return result;
}

// Undo and redo differ only in the direction of the change. error_ is not tested here, so a step
// back remains possible while the project does not compile.
EditResult SourceEditor::step(bool back) {
  const SourceChange* change = back ? history_.undoStep() : history_.redoStep();
  if (!change) return refused(back ? "nothing to undo" : "nothing to redo");
  std::string why;
  if (!texts_.count(change->path)) return refused(change->path + " is no longer in the project");
  if (!unchangedOnDisk(change->path, why)) return refused(why);
  std::string text = texts_.at(change->path);
  // Works on a copy of the text, so a change that no longer fits leaves texts_ as it is, and the
  // history stays at the same step.
  if (!(back ? revertChange(*change, text) : applyChange(*change, text)))
    return refused(change->path + ": not as the edit left it (changed since); cannot " + (back ? "undo" : "redo") +
                   " '" + change->label + "'");
  if (!write(change->path, text, why)) return refused(why);
  EditResult result;
  result.ok = true;
  result.message = (back ? "undid: " : "redid: ") + change->label;
  result.file = change->path;
  result.line = static_cast<int32_t>(change->firstLine) + 1;
  // The history moves only after the file is written; a refused step can be tried again. `change`
  // is read for the result before that.
  if (back) {
    history_.stepBack();
  } else {
    history_.stepForward();
  }
  // Spans shift with the text, so project_ is built again from what was just written. If that text
  // does not parse, error_ says so.
  parse();
  return result;
}

EditResult SourceEditor::undo() { return step(true); }
EditResult SourceEditor::redo() { return step(false); }
