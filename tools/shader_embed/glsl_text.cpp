// GLSL text preparation for the embed step.
#include "tools/shader_embed/glsl_text.h"

namespace {

std::string trimLine(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const size_t last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}

}  // namespace

// Comments go first and trimming follows, so blanks that stood before a removed comment are
// trimmed too.
std::string stripGlsl(const std::string& text) {
  std::string code;
  code.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "//") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (text.compare(i, 2, "/*") == 0) {
      i += 2;
      while (i < text.size() && text.compare(i, 2, "*/") != 0) {
        if (text[i] == '\n') code += '\n';
        ++i;
      }
      // An unterminated comment simply runs to the end of the text.
      i = i < text.size() ? i + 2 : i;
      code += ' ';
    } else {
      code += text[i++];
    }
  }
  std::string out;
  out.reserve(code.size());
  size_t start = 0;
  // The <= lets a text ending in a line break yield its last, empty line, after which the loop
  // stops.
  while (start <= code.size()) {
    const size_t end = code.find('\n', start);
    const bool last = end == std::string::npos;
    out += trimLine(code.substr(start, last ? std::string::npos : end - start));
    if (last) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

std::string cxxStringLiteral(const std::string& text) {
  std::string out = "\"";
  size_t lineLength = 0;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
    ++lineLength;
    // Starts a new literal after a line break or 201 characters. The compiler joins adjacent
    // literals, and splitting after a whole character never cuts an escape in two.
    if (c == '\n' || lineLength > 200) {
      out += "\"\n    \"";
      lineLength = 0;
    }
  }
  out += "\"";
  return out;
}

bool startsWithVersion430(const std::string& text) {
  const size_t end = text.find('\n');
  std::string first = text.substr(0, end);
  while (!first.empty() && (first.back() == '\r' || first.back() == ' ')) first.pop_back();
  return first == "#version 430";
}
