// Parser of the binding table text. The format is the table as a reviewer
// reads it: "<program>: L <- a..b, L <- a, ..." or "<program>: (none)".
#include "tools/shader_embed/binding_rows.h"

#include <cctype>
#include <sstream>

namespace {

// Reads a non-negative integer at text[*at], skipping spaces before it.
bool readNumber(const std::string& text, size_t* at, int* value) {
  while (*at < text.size() && text[*at] == ' ') ++*at;
  if (*at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[*at]))) return false;
  long v = 0;
  while (*at < text.size() && std::isdigit(static_cast<unsigned char>(text[*at]))) {
    v = v * 10 + (text[*at] - '0');
    if (v > 1000000) return false;
    ++*at;
  }
  *value = static_cast<int>(v);
  return true;
}

bool expect(const std::string& text, size_t* at, const char* token) {
  while (*at < text.size() && text[*at] == ' ') ++*at;
  const std::string t(token);
  if (text.compare(*at, t.size(), t) != 0) return false;
  *at += t.size();
  return true;
}

bool parseRow(const std::string& line, int* program, std::vector<BindingEntry>* row) {
  size_t at = 0;
  if (!readNumber(line, &at, program) || !expect(line, &at, ":")) return false;
  if (expect(line, &at, "(none)")) {
    while (at < line.size() && line[at] == ' ') ++at;
    return at == line.size();
  }
  for (;;) {
    BindingEntry b;
    int last = 0;
    if (!readNumber(line, &at, &b.location) || !expect(line, &at, "<-") || !readNumber(line, &at, &b.firstSlot))
      return false;
    last = b.firstSlot;
    if (expect(line, &at, "..") && !readNumber(line, &at, &last)) return false;
    b.componentCount = last - b.firstSlot + 1;
    if (b.componentCount < 1 || b.componentCount > 4) return false;
    row->push_back(b);
    while (at < line.size() && line[at] == ' ') ++at;
    if (at == line.size()) return true;
    if (!expect(line, &at, ",")) return false;
  }
}

}  // namespace

bool parseBindingRows(const std::string& text, BindingRows* rows, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  rows->programs.clear();
  while (std::getline(in, line)) {
    ++lineNumber;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
    if (line.empty()) continue;
    int program = -1;
    std::vector<BindingEntry> row;
    if (!parseRow(line, &program, &row)) {
      *error = "bindings.txt:" + std::to_string(lineNumber) + ": cannot read \"" + line + "\"";
      return false;
    }
    if (program != static_cast<int>(rows->programs.size())) {
      *error = "bindings.txt:" + std::to_string(lineNumber) + ": expected program " +
               std::to_string(rows->programs.size()) + ", found " + std::to_string(program);
      return false;
    }
    rows->programs.push_back(row);
  }
  return true;
}
