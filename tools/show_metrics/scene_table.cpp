// Reading the scene ranges from the project's scene source (scene_table.h).
#include "tools/show_metrics/scene_table.h"

#include <fstream>
#include <sstream>

// Goes through the text line by line, skips lines whose first word is not "scene" and stops at the
// first malformed one. readSceneTable loads a file and hands its text on. Scenes read before an
// error stay in the list, so it counts only when the result is true.
bool parseSceneTable(const std::string& text, std::vector<SceneRange>& scenes, std::string& error) {
  scenes.clear();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword) || keyword != "scene") continue;
    SceneRange scene;
    std::string kind;
    std::string rest;
    // Any word after END fails the line too.
    if (!(words >> scene.name >> kind >> scene.start >> scene.end) || (words >> rest) || scene.end <= scene.start) {
      error = "scene line " + std::to_string(number) + " is not \"scene NAME KIND START END\" with START < END";
      return false;
    }
    // End scenes are checked like the others and only then dropped.
    if (kind != "end") scenes.push_back(scene);
  }
  if (scenes.empty()) {
    error = "no picture scenes";
    return false;
  }
  return true;
}

bool readSceneTable(const std::string& path, std::vector<SceneRange>& scenes, std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  return parseSceneTable(text.str(), scenes, error);
}
