// Parsing of the scene preview tool's command line.
#include "tools/scene_preview/preview_options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// Fills PreviewOptions from the command line. Arguments are read left to right, each option taking
// the next argument as its value, except --no-reflections, which stands alone. Plain settings go
// to their own fields, while shader uniforms are collected in `overrides` as a location with its
// values, in the order given. Options that are not named keep what the caller put in the struct.
// Program, size and frame count are checked at the end, once all arguments have been read.
const char* const usage =
    "usage: scene_preview [options]\n"
    "  --program 25|26        scene program (hall or lattice)\n"
    "  --time T               scene time in beats (location 0)\n"
    "  --size WxH             picture size (default 640x360)\n"
    "  --frames K             average K jittered frames (default 1)\n"
    "  --frame N              first frame index (location 1013)\n"
    "  --camera x,y,z,tx,ty,tz  camera position and target (locations 1, 2, 3)\n"
    "  --fov F                vertical field of view (location 4)\n"
    "  --view V               diagnostic view (location 24)\n"
    "  --set LOC=a[,b,c,d]    set a uniform (repeatable)\n"
    "  --exposure E           exposure before the tone curve\n"
    "  --no-reflections       skip the reflection march\n"
    "  --env dark|black|grey  stand-in environment map\n"
    "  --dump-source PATH     write the composed fragment text\n"
    "  --shader-dir DIR       read the GLSL files from DIR\n"
    "  --probe X,Y            print the pass outputs at a pixel (repeatable)\n"
    "  --out PATH             PNG to write\n";

// An item that is not a number becomes 0, so "1,,2" gives 1, 0, 2. Callers check only how many
// values came back.
std::vector<float> parseFloats(const char* text) {
  std::vector<float> values;
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ',')) values.push_back(std::strtof(item.c_str(), nullptr));
  return values;
}

}  // namespace

bool parsePreviewOptions(int argc, char** argv, PreviewOptions& options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Null when the option is the last argument. The test below stops there, so the branches that
    // read `value` can rely on it.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    bool takesValue = arg != "--no-reflections";
    if (takesValue && !value) {
      std::fprintf(stderr, "missing value for %s\n%s", arg.c_str(), usage);
      return false;
    }
    if (arg == "--program") {
      options.program = std::atoi(value);
    } else if (arg == "--time") {
      options.time = std::strtof(value, nullptr);
    } else if (arg == "--size") {
      // A size that does not parse sets the width to 0, which the range check at the end turns
      // into the usage text.
      if (std::sscanf(value, "%dx%d", &options.width, &options.height) != 2) options.width = 0;
    } else if (arg == "--frames") {
      options.frames = std::atoi(value);
    } else if (arg == "--frame") {
      options.firstFrame = std::atoi(value);
    } else if (arg == "--camera") {
      std::vector<float> v = parseFloats(value);
      if (v.size() != 6) {
        std::fprintf(stderr, "--camera needs six numbers\n");
        return false;
      }
      // Direction and an up vector made perpendicular to it, as the engine's
      // camera shake leaves them.
      float d[3] = {v[3] - v[0], v[4] - v[1], v[5] - v[2]};
      float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      // Camera and target in the same place give no direction, and the division below would be by
      // zero.
      if (len <= 0.0f) return false;
      for (float& c : d) c /= len;
      float right[3] = {-d[2], 0.0f, d[0]};  // cross(d, (0, 1, 0))
      float rl = std::sqrt(right[0] * right[0] + right[2] * right[2]);
      // Looking straight up or down makes the cross product vanish, so the x axis serves as the
      // right vector. For d = (0, 1, 0) this gives up = (0, 0, 1).
      if (rl < 1e-6f) {
        right[0] = 1.0f;
        rl = 1.0f;
      }
      for (float& c : right) c /= rl;
      // cross(right, d) has unit length because both are unit vectors at right angles. Camera
      // 0,1,0 with target 0,1,5 gives d = (0, 0, 1), right = (-1, 0, 0) and up = (0, 1, 0).
      float up[3] = {right[1] * d[2] - right[2] * d[1], right[2] * d[0] - right[0] * d[2],
                     right[0] * d[1] - right[1] * d[0]};
      options.overrides.push_back({1, {v[0], v[1], v[2]}});
      // Location 2 receives the unit direction, not the target point from the command line.
      options.overrides.push_back({2, {d[0], d[1], d[2]}});
      options.overrides.push_back({3, {up[0], up[1], up[2]}});
    } else if (arg == "--fov") {
      options.overrides.push_back({4, {std::strtof(value, nullptr)}});
    } else if (arg == "--view") {
      options.overrides.push_back({24, {std::strtof(value, nullptr)}});
    } else if (arg == "--set") {
      const char* eq = std::strchr(value, '=');
      std::vector<float> v = eq ? parseFloats(eq + 1) : std::vector<float>();
      if (!eq || v.empty() || v.size() > 4) {
        std::fprintf(stderr, "bad --set %s\n", value);
        return false;
      }
      // atoi stops at the '=', so "7=1,2" sets location 7 to the values 1 and 2.
      options.overrides.push_back({std::atoi(value), v});
    } else if (arg == "--exposure") {
      options.exposure = std::strtof(value, nullptr);
    } else if (arg == "--no-reflections") {
      options.reflections = false;
      // Skips the ++i at the end of the loop, which would otherwise swallow the next option as a
      // value.
      continue;
    } else if (arg == "--env") {
      options.environment = value;
    } else if (arg == "--dump-source") {
      options.dumpSource = value;
    } else if (arg == "--probe") {
      int x = 0, y = 0;
      if (std::sscanf(value, "%d,%d", &x, &y) != 2) return false;
      // Probes are stored flat, x then y, so the list must be read in pairs.
      options.probes.push_back(x);
      options.probes.push_back(y);
    } else if (arg == "--shader-dir") {
      options.shaderDir = value;
    } else if (arg == "--out") {
      options.output = value;
    } else {
      std::fprintf(stderr, "unknown option %s\n%s", arg.c_str(), usage);
      return false;
    }
    ++i;
  }
  // atoi returns 0 for text that is not a number, so a misspelt program or frame count is refused
  // here too.
  if ((options.program != 25 && options.program != 26) || options.width < 8 || options.height < 8 ||
      options.frames < 1) {
    std::fprintf(stderr, "%s", usage);
    return false;
  }
  return true;
}
