// Splitting a source text into lines of words, with '#' comments removed
// and quoted strings kept whole; and reading numbers strictly.
#pragma once
#include <string>
#include <vector>

namespace project {

struct SourceLine {
  int number = 0;
  bool indented = false;
  std::vector<std::string> words;
};

std::vector<SourceLine> splitLines(const std::string& text);

// A finite decimal number and nothing else.
bool parseFloat(const std::string& word, float& out);
bool parseInt(const std::string& word, int& out);

}  // namespace project
