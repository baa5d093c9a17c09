// Line and number scanning shared by the two source readers.
#include "tools/project_compiler/source_lines.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace project {

// Cuts a text into lines of words and turns single words into numbers. splitLines walks the text
// once and moves each finished word, with its byte range, into the current line, so words and
// spans stay parallel. Lines without words are dropped but still counted, which keeps the line
// numbers those of the text. parseFloat and parseInt accept a word only as a whole and leave the
// output untouched on failure.
std::vector<SourceLine> splitLines(const std::string& text) {
  std::vector<SourceLine> lines;
  size_t position = 0;
  int number = 0;
  while (position <= text.size()) {
    size_t end = text.find('\n', position);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(position, end - position);
    position = end + 1;
    ++number;
    SourceLine line;
    line.number = number;
    line.indented = !raw.empty() && (raw[0] == ' ' || raw[0] == '\t');
    // position already stands one past the line break, so this gives the offset of raw[0]: a
    // 5-byte line starting at 10 leaves position at 16, and 16 - 5 - 1 = 10.
    const size_t lineBegin = position - raw.size() - 1;
    std::string word;
    size_t wordBegin = 0;
    bool quoted = false, inWord = false;
    auto endWord = [&](size_t at) {
      line.words.push_back(word);
      line.spans.push_back(SourceSpan{lineBegin + wordBegin, lineBegin + at});
    };
    size_t i = 0;
    for (; i < raw.size(); ++i) {
      const char c = raw[i];
      if (quoted) {
        if (c == '"') {
          quoted = false;
        } else {
          word += c;
        }
        continue;
      }
      if (c == '#') break;
      if (c == '"') {
        if (!inWord) wordBegin = i;
        // Setting inWord here makes "" count as an empty word instead of vanishing.
        quoted = inWord = true;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\r') {
        if (inWord) endWord(i);
        word.clear();
        inWord = false;
        continue;
      }
      if (!inWord) wordBegin = i;
      word += c;
      inWord = true;
    }
    // A word cut off by '#' or by the end of the line ends here, and so does a quote left open:
    // quotes do not reach across lines.
    if (inWord) endWord(i);
    if (!line.words.empty()) lines.push_back(line);
    if (end == text.size()) break;
  }
  return lines;
}

bool parseFloat(const std::string& word, float& out) {
  if (word.empty()) return false;
  char* end = nullptr;
  // strtod sets errno only on failure, so an old error would otherwise reject a good number.
  errno = 0;
  double value = std::strtod(word.c_str(), &end);
  // The value is stored as a float: one beyond its range would become an
  // infinity.
  if (errno != 0 || *end != 0 || !std::isfinite(value) || std::fabs(value) > FLT_MAX) return false;
  // Hex floats and "inf"/"nan" spellings are not part of the language.
  for (char c : word) {
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) {
      return false;
    }
  }
  out = static_cast<float>(value);
  return true;
}

bool parseInt(const std::string& word, int& out) {
  if (word.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(word.c_str(), &end, 10);
  // The range is symmetric, so -2147483648 is refused although an int could hold it.
  if (errno != 0 || *end != 0 || value < -2147483647L || value > 2147483647L) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace project
