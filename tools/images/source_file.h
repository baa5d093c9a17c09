// Reader for the small line-based text files under data/images: one record
// per line, words separated by blanks, "double quotes" around words that hold
// blanks, '#' starts a comment. Errors name the file and line.
#pragma once

#include <string>
#include <vector>

namespace images {

struct SourceLine {
  std::string file;
  int number = 0;
  std::vector<std::string> words;

  // Throws std::runtime_error("<file>:<line>: <message>").
  [[noreturn]] void fail(const std::string& message) const;
  // Checks the word count (the keyword included) and names the expected form.
  void expectWords(size_t count, const char* form) const;
  float numberAt(size_t i) const;
  int integerAt(size_t i) const;
};

std::vector<SourceLine> parseSource(const std::string& text, const std::string& fileName);
// Throws std::runtime_error when the file cannot be read.
std::vector<SourceLine> readSource(const std::string& path);

}  // namespace images
