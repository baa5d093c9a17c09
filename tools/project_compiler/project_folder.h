// Compiling a project folder (data/project) in-process: params.txt first,
// then every other *.txt in name order, checked and encoded. Used by the
// compiler's main and by the studio's hot reload.
#pragma once
#include <string>
#include <vector>

#include "devkit/whole_file.h"
#include "tools/project_compiler/project_model.h"

namespace project {

// On a mistake returns false with a message that names the file and line
// (or the folder or file that could not be read).
bool compileProjectFolder(const std::string& dir, Project& project, Blocks& blocks, std::string& error);

// The source files of a project folder (every *.txt but params.txt), by
// name in the order the compiler reads them.
bool listProjectSources(const std::string& dir, std::vector<std::string>& names, std::string& error);

// One source text and the path its messages name.
struct SourceText {
  std::string path;
  std::string text;
};

// Parses the parameter list, then the sources in the order given, and
// checks the whole project, as compileProjectFolder does with the files.
bool parseProjectTexts(const SourceText& params, const std::vector<SourceText>& sources, Project& project,
                       std::string& error);

// The tools' one whole-file reader (devkit/whole_file.h).
using ::readWholeFile;

}  // namespace project
