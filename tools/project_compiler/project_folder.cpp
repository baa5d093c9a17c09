// Reading, checking and encoding a project folder.
#include "tools/project_compiler/project_folder.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <fstream>
#include <sstream>
#include <vector>

#include "tools/project_compiler/encoder.h"
#include "tools/project_compiler/params_file.h"
#include "tools/project_compiler/project_source.h"

namespace project {

// Turns a project folder into encoded blocks, stopping at the first mistake with a message in
// error. compileProjectFolder lists the sources, reads them whole and hands the texts to
// parseProjectTexts, which takes the parameters first because tracks look them up by name.
// Encoding comes last, so blocks keeps its former content on a failure, while project may be left
// partly filled.
bool listProjectSources(const std::string& dir, std::vector<std::string>& names, std::string& error) {
  names.clear();
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d)) {
      std::string name = entry->d_name;
      // The length test also keeps substr from starting before the name, and leaves out a file
      // called just ".txt".
      if (name.size() > 4 && name.substr(name.size() - 4) == ".txt" && name != "params.txt") names.push_back(name);
    }
    closedir(d);
  } else {
    error = "cannot read the project folder " + dir;
    return false;
  }
  // readdir promises no order. Sorting makes the clip order, and so the output, the same on each
  // machine.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = dir + "/" + name;
    struct stat info;
    // A name that stat cannot resolve passes here and is reported when its reading fails.
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      error = path + ": " + (S_ISDIR(info.st_mode) ? "a folder" : "not a regular file") +
              ", named like a source file (rename it, or take it out of the project folder)";
      return false;
    }
  }
  return true;
}

bool parseProjectTexts(const SourceText& params, const std::vector<SourceText>& sources, Project& project,
                       std::string& error) {
  project = Project{};
  if (!parseParams(params.text, params.path, project, error)) return false;
  for (const SourceText& source : sources) {
    if (!parseSource(source.text, source.path, project, error)) return false;
  }
  return checkProject(project, error);
}

bool compileProjectFolder(const std::string& dir, Project& project, Blocks& blocks, std::string& error) {
  std::vector<std::string> names;
  if (!listProjectSources(dir, names, error)) return false;
  SourceText params{dir + "/params.txt", ""};
  if (!readWholeFile(params.path, params.text)) {
    error = "cannot read " + params.path;
    return false;
  }
  std::vector<SourceText> sources;
  for (const std::string& name : names) {
    SourceText source{dir + "/" + name, ""};
    if (!readWholeFile(source.path, source.text)) {
      error = "cannot read " + source.path;
      return false;
    }
    sources.push_back(std::move(source));
  }
  if (!parseProjectTexts(params, sources, project, error)) return false;
  blocks = encodeProject(project);
  return true;
}

}  // namespace project
