// Reading, checking and encoding a project folder.
#include "tools/project_compiler/project_folder.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <vector>

#include "tools/project_compiler/encoder.h"
#include "tools/project_compiler/params_file.h"
#include "tools/project_compiler/project_source.h"

namespace project {

bool compileProjectFolder(const std::string& dir, Project& project, Blocks& blocks, std::string& error) {
  std::vector<std::string> sources;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d)) {
      std::string name = entry->d_name;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".txt" && name != "params.txt") sources.push_back(name);
    }
    closedir(d);
  } else {
    error = "cannot read the project folder " + dir;
    return false;
  }
  std::sort(sources.begin(), sources.end());

  project = Project{};
  std::string text;
  const std::string paramsPath = dir + "/params.txt";
  if (!readWholeFile(paramsPath, text)) {
    error = "cannot read " + paramsPath;
    return false;
  }
  if (!parseParams(text, paramsPath, project, error)) return false;
  for (const std::string& name : sources) {
    const std::string path = dir + "/" + name;
    if (!readWholeFile(path, text)) {
      error = "cannot read " + path;
      return false;
    }
    if (!parseSource(text, path, project, error)) return false;
  }
  if (!checkProject(project, error)) return false;
  blocks = encodeProject(project);
  return true;
}

}  // namespace project
