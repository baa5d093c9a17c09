// Reading a whole file into a string: the one reader of the tools, the
// tests and the development programs (the engine reads its files through the
// platform seam, seam/files.h). Header only, so that the host tools that run
// before the engine is built can use it.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

// The bytes of the file at `path` in `out`; false, with `out` untouched,
// when it cannot be opened.
inline bool readWholeFile(const std::string& path, std::string& out) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream text;
  text << file.rdbuf();
  out = text.str();
  return true;
}
