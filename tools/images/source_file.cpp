// Tokenizer for the data/images text files.
#include "tools/images/source_file.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "devkit/whole_file.h"

namespace images {

void SourceLine::fail(const std::string& message) const {
  throw std::runtime_error(file + ":" + std::to_string(number) + ": " + message);
}

void SourceLine::expectWords(size_t count, const char* form) const {
  if (words.size() != count) fail(std::string("expected: ") + form);
}

// A decimal number that a float holds: "nan", "inf" and values past the
// float range (which would become infinities) are refused.
float SourceLine::numberAt(size_t i) const {
  // An index past the last word throws std::out_of_range without file or line, so check the count
  // with expectWords first.
  const std::string& w = words.at(i);
  char* end = nullptr;
  float v = std::strtof(w.c_str(), &end);
  // An empty quoted word would pass the end test and read as 0. The character list refuses hex
  // such as 0x10, which strtof accepts.
  if (w.empty() || *end != '\0' || !std::isfinite(v) || w.find_first_not_of("0123456789+-.eE") != std::string::npos) {
    fail("not a number: '" + w + "'");
  }
  return v;
}

int SourceLine::integerAt(size_t i) const {
  const std::string& w = words.at(i);
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so a stale ERANGE would refuse a good
  // number.
  errno = 0;
  long v = std::strtol(w.c_str(), &end, 10);
  if (w.empty() || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) fail("not an integer: '" + w + "'");
  return int(v);
}

std::vector<SourceLine> parseSource(const std::string& text, const std::string& fileName) {
  std::vector<SourceLine> lines;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    // Counted before empty lines are dropped, so errors give the line's place in the file.
    ++number;
    SourceLine line{fileName, number, {}};
    size_t i = 0;
    while (i < raw.size()) {
      char c = raw[i];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
      } else if (c == '#') {
        break;
      } else if (c == '"') {
        // Blanks and '#' stay in the word; "" gives an empty word, and there are no escapes.
        size_t close = raw.find('"', i + 1);
        if (close == std::string::npos) line.fail("unclosed quote");
        line.words.push_back(raw.substr(i + 1, close - i - 1));
        i = close + 1;
      } else {
        // A quote or '#' also ends a bare word: ab"c d"#x gives ab and c d.
        size_t end = raw.find_first_of(" \t\r#\"", i);
        if (end == std::string::npos) end = raw.size();
        line.words.push_back(raw.substr(i, end - i));
        i = end;
      }
    }
    // Blank and comment-only lines give no record, so each returned line has at least one word.
    if (!line.words.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<SourceLine> readSource(const std::string& path) {
  std::string text;
  if (!readWholeFile(path, text)) throw std::runtime_error("cannot read " + path);
  return parseSource(text, path);
}

}  // namespace images
