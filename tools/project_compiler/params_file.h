// Reading the parameter list (data/project/params.txt).
#pragma once
#include <string>

#include "tools/project_compiler/project_model.h"

namespace project {

// Appends the parameters of `text` to `out`. On a mistake returns false and
// puts a message naming the file and line in `error`.
bool parseParams(const std::string& text, const std::string& fileName, Project& out, std::string& error);

}  // namespace project
