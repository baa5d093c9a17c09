// Frame PNG names to beats (see frame_names.h).
#include "tools/show_metrics/frame_names.h"

#include <cctype>
#include <cstdlib>

namespace {
// Decides from the name alone which beat a picture belongs to. beatFromFrameName strips the fixed
// ends with hasPrefixAndPng, has allDigits check what is left, and does not touch beat when it
// returns false.
bool allDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool hasPrefixAndPng(const std::string& name, const std::string& prefix, std::string& middle) {
  const std::string suffix = ".png";
  // Requires at least one character between prefix and suffix, which also keeps the offsets below
  // in range.
  if (name.size() <= prefix.size() + suffix.size()) return false;
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  return true;
}
}  // namespace

bool beatFromFrameName(const std::string& name, const RangeTiming& timing, double& beat) {
  std::string middle;
  if (hasPrefixAndPng(name, "beat_", middle)) {
    const size_t dot = middle.find('.');
    const std::string whole = middle.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "" : middle.substr(dot + 1);
    // strtod would also accept forms such as 1e3, so the digits are checked first.
    if (!allDigits(whole) || (dot != std::string::npos && !allDigits(fraction))) return false;
    beat = std::strtod(middle.c_str(), nullptr);
    return true;
  }
  if (hasPrefixAndPng(name, "frame_", middle)) {
    if (!allDigits(middle) || !timing.known || timing.fps <= 0.0) return false;
    const double index = std::strtod(middle.c_str(), nullptr);
    // Index 4 from beat 16 at 60 fps gives 16 + 4 * 1.6833 / 60, about 16.112.
    beat = timing.startBeat + index * kShowBeatsPerSecond / timing.fps;
    return true;
  }
  return false;
}
