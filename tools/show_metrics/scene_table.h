// The show's scenes (name and beat range) read from the project's scene
// source (data/project/00_scenes.txt): its "scene NAME KIND START END"
// lines. The end scene (kind "end") is not a picture and is left out.
#pragma once

#include <string>
#include <vector>

struct SceneRange {
  std::string name;
  double start = 0.0;
  double end = 0.0;  // exclusive
};

// False and a one-line message in error for a malformed scene line or a
// text without scenes.
bool parseSceneTable(const std::string& text, std::vector<SceneRange>& scenes, std::string& error);
bool readSceneTable(const std::string& path, std::vector<SceneRange>& scenes, std::string& error);
