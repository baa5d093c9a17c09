// Compiling a project folder (data/project) in-process: params.txt first,
// then every other *.txt in name order, checked and encoded. Used by the
// compiler's main and by the studio's hot reload.
#pragma once
#include <string>

#include "devkit/whole_file.h"
#include "tools/project_compiler/project_model.h"

namespace project {

// On a mistake returns false with a message that names the file and line
// (or the folder or file that could not be read).
bool compileProjectFolder(const std::string& dir, Project& project, Blocks& blocks, std::string& error);

// The tools' one whole-file reader (devkit/whole_file.h).
using ::readWholeFile;

}  // namespace project
