// Values that compile but make no sense for their parameter, by what its
// name says it is: a field of view outside 0 to 180 degrees, a colour below
// 0, a roughness, metallic or clearcoat outside 0 to 1, a view direction or
// up vector of length 0; and any value beyond 1e5 (ten times the far plane).
// Warnings, not errors: the show runs with them, the studio shows them, the
// compiler may print them.
#pragma once
#include <string>
#include <vector>

#include "tools/project_compiler/project_model.h"

namespace project {

// Why `values` (all components of one key or initial value of the named
// parameter) lie outside the parameter's sensible range; empty when they
// do not.
std::string valueRangeProblem(const std::string& paramName, const std::vector<float>& values);

struct ValueWarning {
  std::string file;
  int line = 0;
  // "file:line: clip 'c', track 't', key n: problem", or "file:line:
  // parameter 'p': problem" for an initial value
  std::string text;
};

// Every initial value and key of the project outside its range, parameters
// first, then the clips in order.
std::vector<ValueWarning> checkValueRanges(const Project& project);

}  // namespace project
