// Splitting a source text into lines of words, with '#' comments removed
// and quoted strings kept whole; and reading numbers strictly. Every word
// keeps where it stands in the text, so that an editor can rewrite one word
// and leave the rest of the text as it was.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace project {

// A range of bytes [begin, end) in a source text.
struct SourceSpan {
  size_t begin = 0;
  size_t end = 0;
  bool empty() const { return begin == end; }
};

struct SourceLine {
  int number = 0;
  bool indented = false;
  std::vector<std::string> words;
  std::vector<SourceSpan> spans;  // of each word in the text, quotes included
};

std::vector<SourceLine> splitLines(const std::string& text);

// A finite decimal number and nothing else.
bool parseFloat(const std::string& word, float& out);
bool parseInt(const std::string& word, int& out);

}  // namespace project
