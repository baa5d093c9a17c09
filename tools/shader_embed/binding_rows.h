// Reading the parameter binding table (data/shaders/bindings.txt): one row
// per program, each a list of (location, first slot, component count). A
// row names its program and each binding's parameter (or gives numbers).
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

// The names a row may use for its numbers: the program's name (of
// interfaces.txt) for its index, a parameter's name (of params.txt) for its
// slots, all of them.
struct BindingNames {
  std::vector<std::string> programs;  // in program order
  struct Param {
    std::string name;
    int firstSlot;
    int components;
  };
  std::vector<Param> params;
};

// Parses the text of bindings.txt. Rows must come in program order 0, 1, 2,
// ... without gaps. On failure returns false and says why
// ("bindings.txt:<line>: ..."). Without `names`, rows give numbers only.
bool parseBindingRows(const std::string& text, BindingRows* rows, std::string* error,
                      const BindingNames* names = nullptr);
