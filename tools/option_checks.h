// Checks the tools share for their command lines: numbers that must be
// finite and inside a sensible range (NaN, infinities, 1e30 and trailing
// junk are refused), and an output folder that can be written, checked
// before any long work starts.
#pragma once
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

// One option a tool knows: its name and how many values follow it.
struct KnownOption {
  const char* name;
  int values;
};

// Checks argv[i] against the tool's options before any value is read: an
// unknown name prints "<tool>: unknown option X", a missing value "<tool>: X
// needs a value", and the answer is false.
template <size_t N>
inline bool checkOptionName(const char* tool, const KnownOption (&known)[N], int argc, char** argv, int i) {
  for (const KnownOption& option : known) {
    if (std::strcmp(argv[i], option.name) != 0) continue;
    if (i + option.values < argc) return true;
    std::fprintf(stderr, "%s: %s needs a value\n", tool, argv[i]);
    return false;
  }
  std::fprintf(stderr, "%s: unknown option %s\n", tool, argv[i]);
  return false;
}

// A beat the show can be shown at: before `showEnd`, where its end scene
// starts (that beat ends the show). Otherwise prints "<tool>: <what> B is at
// or past the show's end (beat E)".
inline bool beatInShow(const char* tool, const char* what, double beat, double showEnd, bool endIncluded = false) {
  if (beat < showEnd || (endIncluded && beat == showEnd)) return true;
  std::fprintf(stderr, "%s: %s %g is at or past the show's end (beat %g)\n", tool, what, beat, showEnd);
  return false;
}

// "--help" or "-h": the tool prints its usage on stdout and ends with code 0.
inline bool asksForHelp(const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }

// A whole-text decimal number, finite, min <= value <= max.
inline bool parseNumberIn(const char* text, double min, double max, double& out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(value)) return false;
  if (value < min || value > max) return false;
  out = value;
  return true;
}

inline bool parseNumberIn(const char* text, double min, double max, float& out) {
  double value = 0.0;
  if (!parseNumberIn(text, min, max, value)) return false;
  out = static_cast<float>(value);
  return true;
}

// A whole-text decimal integer, min <= value <= max.
inline bool parseIntegerIn(const char* text, long min, long max, int& out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno == ERANGE || value < min || value > max) return false;
  out = static_cast<int>(value);
  return true;
}

// "WxH" with both sides whole integers in 1..maxSide.
inline bool parseSizeIn(const char* text, int maxSide, int& width, int& height) {
  const std::string s = text ? text : "";
  const size_t x = s.find('x');
  if (x == std::string::npos) return false;
  return parseIntegerIn(s.substr(0, x).c_str(), 1, maxSide, width) &&
         parseIntegerIn(s.substr(x + 1).c_str(), 1, maxSide, height);
}

// True when a file can be made in `folder`: a probe file is created and
// removed again. Otherwise `error` says why.
inline bool folderIsWritable(const std::string& folder, std::string& error) {
  std::string probe = (folder.empty() ? std::string(".") : folder) + "/.write_probe_XXXXXX";
  const int fd = mkstemp(probe.data());
  if (fd < 0) {
    error = "cannot write into " + (folder.empty() ? std::string(".") : folder) + ": " + std::strerror(errno);
    return false;
  }
  close(fd);
  unlink(probe.c_str());
  return true;
}

// The folder part of a file path ("." for a bare name).
inline std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The load flags of the tools that load the show: --no-cache turns the
// environment-map cache off, --warm-up and --no-warm-up choose whether the
// show's warm-up renders run. True when `option` was one of them.
inline bool takeLoadFlag(const char* option, std::string& cacheDir, bool& warmUp) {
  if (std::strcmp(option, "--no-cache") == 0) {
    cacheDir.clear();
    return true;
  }
  if (std::strcmp(option, "--warm-up") == 0 || std::strcmp(option, "--no-warm-up") == 0) {
    warmUp = option[2] == 'w';
    return true;
  }
  return false;
}
