// Reading the parameter list and the atlas regions.
#include "tools/mesh_tool/craft_sources.h"

#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Parses two text files into maps keyed by name and answers lookups from them. eachLine splits the
// lines and puts path and line number in front of a message, while readParams and readAtlas each
// hand it a lambda that checks and stores one line. A lookup that fails returns a placeholder and
// notes the name in missing_, so a caller can carry on and inspect that list at the end.
constexpr float kAtlasWidth = 1280.0f;
constexpr float kAtlasHeight = 720.0f;

// Lines without their "#" comments, split into words; empty lines dropped.
bool eachLine(const std::string& path, std::string& error,
              const std::function<bool(const std::vector<std::string>&, std::string&)>& take) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    std::string message;
    if (!take(w, message)) {
      error = path + ":" + std::to_string(number) + ": " + message;
      return false;
    }
  }
  return true;
}

// std::stoi throws on text without a leading number or out of range, and stops quietly at trailing
// characters; comparing `used` with the length rejects "12x" as well.
bool toInt(const std::string& s, int& out) {
  try {
    size_t used = 0;
    out = std::stoi(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}

bool toFloat(const std::string& s, float& out) {
  try {
    size_t used = 0;
    out = std::stof(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}

}  // namespace

bool CraftSources::readParams(const std::string& path, std::string& error) {
  return eachLine(path, error, [this](const std::vector<std::string>& w, std::string& message) {
    ParamInfo p;
    int components = 0;
    // The size test comes first because the later operands index up to w[3]. A line with 3
    // components needs 4 + 3 = 7 words.
    if (w.size() < 5 || !toInt(w[0], p.id) || !toInt(w[1], p.firstSlot) || !toInt(w[3], components) ||
        static_cast<int>(w.size()) != 4 + components) {
      message = "expected <index> <first slot> <name> <components> <initial values...>";
      return false;
    }
    for (size_t i = 4; i < w.size(); ++i) {
      float value = 0;
      if (!toFloat(w[i], value)) {
        message = "'" + w[i] + "' is not a number";
        return false;
      }
      p.initial.push_back(value);
    }
    // A name that appears twice keeps its last line.
    params_[w[2]] = p;
    return true;
  });
}

bool CraftSources::readAtlas(const std::string& path, std::string& error) {
  return eachLine(path, error, [this](const std::vector<std::string>& w, std::string& message) {
    if (w[0] != "region") return true;  // materials, fonts and marks are the image tool's
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (w.size() < 6 || !toInt(w[2], x0) || !toInt(w[3], y0) || !toInt(w[4], x1) || !toInt(w[5], y1)) {
      message = "expected region <name> <x0> <y0> <x1> <y1> <wrap>";
      return false;
    }
    // Pixel rows count downwards and v upwards, so the lower edge y1 gives vBottom: rows 180 to
    // 360 become v 0.75 down to 0.5.
    regions_[w[1]] = AtlasRegion{x0 / kAtlasWidth, x1 / kAtlasWidth, 1.0f - y1 / kAtlasHeight, 1.0f - y0 / kAtlasHeight};
    return true;
  });
}

const ParamInfo& CraftSources::param(const std::string& name) {
  auto found = params_.find(name);
  if (found != params_.end()) return found->second;
  missing_.push_back("parameter " + name);
  return noParam_;
}

const AtlasRegion& CraftSources::region(const std::string& name) {
  auto found = regions_.find(name);
  if (found != regions_.end()) return found->second;
  missing_.push_back("atlas region " + name);
  return noRegion_;
}
