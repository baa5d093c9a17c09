// The sensible ranges of parameter values, by what the name says the
// parameter is (the last part of the name: "camera.fov", "spots.color").
#include "tools/project_compiler/value_ranges.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace project {
namespace {

// Judges parameter values by the last part of the parameter's name and words the complaint.
// valueRangeProblem runs the size check first and then those the name calls for, and returns the
// first problem it meets, or an empty string. checkValueRanges applies it to the initial values of
// the parameters and then to every key of the clips' tracks, so one key gives at most one warning.
// The project itself is only read.
constexpr float kLargest = 1e5f;  // ten times the far plane

// The part after the last '.', in lower case.
std::string lastPart(const std::string& name) {
  const size_t dot = name.rfind('.');
  std::string part = dot == std::string::npos ? name : name.substr(dot + 1);
  for (char& c : part) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return part;
}

bool contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

bool endsWith(const std::string& text, const std::string& word) {
  return text.size() >= word.size() && text.compare(text.size() - word.size(), word.size(), word) == 0;
}

std::string number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

}  // namespace

std::string valueRangeProblem(const std::string& paramName, const std::vector<float>& values) {
  for (float v : values) {
    // Runs for every parameter, whatever its name, and returns early, so the checks below see
    // finite numbers only.
    if (!std::isfinite(v) || std::fabs(v) > kLargest) return "the value " + number(v) + " is beyond +-1e5";
  }
  const std::string part = lastPart(paramName);
  if (part == "fov") {
    for (float v : values)
      if (!(v > 0.0f && v < 180.0f)) return "a field of view of " + number(v) + " degrees (sensible: 0 to 180)";
  }
  if (part == "direction" || part == "up") {
    double length = 0.0;
    // The sum is the squared length, so the limit 1e-12 means a length of 1e-6: (0, 0, 1e-7) sums
    // to 1e-14 and is reported. No values at all sum to 0 and are reported too.
    for (float v : values) length += static_cast<double>(v) * v;
    if (length < 1e-12) return part == "up" ? "an up vector of length 0" : "a direction of length 0";
  }
  // Matches anywhere in the last part, so "spots.baseColor" counts as well. There is no upper
  // limit but the general one: a component of 5 passes.
  if (contains(part, "color")) {
    for (float v : values)
      if (v < 0.0f) return "a colour component of " + number(v) + " (sensible: 0 or more)";
  }
  for (const char* unit : {"roughness", "metallic", "clearcoat"}) {
    // Only the end of the name counts: "baseRoughness" is checked, "roughnessMap" is not.
    if (!endsWith(part, unit)) continue;
    for (float v : values)
      if (v < 0.0f || v > 1.0f) return std::string("a ") + unit + " of " + number(v) + " (sensible: 0 to 1)";
  }
  return "";
}

std::vector<ValueWarning> checkValueRanges(const Project& project) {
  std::vector<ValueWarning> out;
  auto add = [&](const std::string& file, int line, const std::string& what, const std::string& problem) {
    out.push_back(ValueWarning{file, line, file + ":" + std::to_string(line) + ": " + what + ": " + problem});
  };
  for (const Param& param : project.params) {
    const std::string problem = valueRangeProblem(param.name, param.initialValues);
    if (!problem.empty()) add(project.paramsFile, param.line, "parameter '" + param.name + "'", problem);
  }
  for (const Clip& clip : project.clips) {
    for (const Track& track : clip.tracks) {
      for (size_t k = 0; k < track.keys.size(); ++k) {
        const std::string problem = valueRangeProblem(track.paramName, track.keys[k].values);
        if (problem.empty()) continue;
        // Keys are counted from 1 in the message, while the line is that of the key itself, not of
        // its clip.
        add(clip.file, track.keys[k].line,
            "clip '" + clip.name + "', track '" + track.paramName + "', key " + std::to_string(k + 1), problem);
      }
    }
  }
  return out;
}

}  // namespace project
