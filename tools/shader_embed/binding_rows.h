// Reading the parameter binding table (data/shaders/bindings.txt): one row
// per program, each a list of (location, first slot, component count).
// Used by the embed tool and by the shader tests.
#pragma once
#include <string>
#include <vector>

struct BindingEntry {
  int location = 0;
  int firstSlot = 0;
  int componentCount = 0;
};

struct BindingRows {
  std::vector<std::vector<BindingEntry>> programs;  // in program order
};

// Parses the text of bindings.txt. Rows must come in program order 0, 1, 2,
// ... without gaps. On failure returns false and says why (with the line).
bool parseBindingRows(const std::string& text, BindingRows* rows, std::string* error);
