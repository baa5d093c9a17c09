// A small project folder for the studio's editing tests: the show's first
// nineteen parameters (so the camera and the rig sit in their slots) and a
// few more, two scenes, and clips that show each form of the language
// (aligned columns, comments, a repeated pattern, continuation lines, a
// track without keys, a rig clip).
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace edit_fixture {

namespace fs = std::filesystem;

inline const char* const kParams =
    "# The fixture's parameters.\n"
    "0   0    time.override      1   -1\n"
    "1   1    rig.on             1   0\n"
    "2   2    rig.origin         3   0 0 0\n"
    "3   5    rig.elevation      1   0\n"
    "4   6    rig.azimuth        1   0\n"
    "5   7    rig.distance       1   0\n"
    "6   8    rig.pitch          1   0\n"
    "7   9    rig.yaw            1   0\n"
    "8   10   rig.roll           1   0\n"
    "9   11   rig.fov            1   45\n"
    "10  12   rig.aim            1   0\n"
    "11  13   rig.target         3   0 0 0\n"
    "12  16   global.vector      4   0 0 0 0\n"
    "13  20   camera.position    3   1 1 1       # where the camera is\n"
    "14  23   camera.direction   3   0 0 -1\n"
    "15  26   camera.up          3   0 1 0\n"
    "16  29   camera.fov         1   60          # degrees\n"
    "17  30   dof.aperture       1   0\n"
    "18  31   dof.focusDistance  1   2\n"
    "19  32   fog.color          3   0.05 0.1 0.15\n"
    "20  35   fog.exponent       1   10\n"
    "21  36   floor.roughness    1   0.6\n";

inline const char* const kShow =
    "# The fixture: two scenes and a few clips.\n"
    "scene opening geometry 0 16\n"
    "  link 4 0\n"
    "scene end end 16 20\n"
    "\n"
    "clip opening.wide 0 8 hermite   # the first shot\n"
    "  camera.position   @0 -5 2.2 46      @4 -4.2 2.1 40   # dolly\n"
    "  camera.direction  @0 0 0 -1         @8 0.1 0 -1\n"
    "  camera.up         @0 0 1 0\n"
    "  camera.fov        @0 46             @8 42\n"
    "  fog.color         @0 0.1 0.1 0.1\n"
    "\n"
    "# Pulses of the floor.\n"
    "clip opening.floor 0 16\n"
    "  floor.roughness   every 4 2 @0 0.2 @2 0.4\n"
    "                    @12 0.5\n"
    "  dof.focusDistance @2 1\n"
    "                    @6 2 @7 3\n"
    "\n"
    "clip closing.grade 8 16 linear add\n"
    "  fog.exponent initial\n";

inline const char* const kMore =
    "clip closing.shot 8 12\n"
    "  fog.exponent      @0 3\n"
    "\n"
    "clip closing.orbit 12 16\n"
    "  rig.on            @0 1\n";

inline fs::path freshDir() {
  char name[] = "/tmp/studio_edit_XXXXXX";
  return fs::path(mkdtemp(name));
}

inline void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh copy of the fixture folder.
inline fs::path makeProject() {
  const fs::path dir = freshDir();
  writeFile(dir / "params.txt", kParams);
  writeFile(dir / "10_show.txt", kShow);
  writeFile(dir / "20_more.txt", kMore);
  return dir;
}

}  // namespace edit_fixture
