// mesh_tool: writes meshes.dat, the show's mesh file, with the craft as
// mesh 0.
//   mesh_tool <params.txt> <hull_atlas.txt> <output meshes.dat>
// The output is the same bytes on every run.
#include <cstdio>
#include <string>

#include "tools/mesh_tool/craft_from_files.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: mesh_tool <params.txt> <hull_atlas.txt> <meshes.dat>\n");
    return 2;
  }
  CraftSources sources;
  std::string error;
  MeshRecord craft;
  if (!buildCraftFromFiles(argv[1], argv[2], sources, craft, error)) {
    std::fprintf(stderr, "mesh_tool: %s\n", error.c_str());
    return 1;
  }
  MeshFileWriter writer;
  writer.writeFile({craft});
  if (!writer.save(argv[3], error)) {
    std::fprintf(stderr, "mesh_tool: %s\n", error.c_str());
    return 1;
  }
  std::printf("mesh_tool: %s, %zu integers, %zu floats\n", argv[3], writer.ints.size(), writer.floats.size());
  return 0;
}
