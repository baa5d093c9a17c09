// Writes the seed corpus of the mesh file fuzz target: small files that
// reach every item kind of the format (positions, normals, texture
// coordinates, influences, indices, bind-shape matrices, slots, children,
// skeletons, joint trees), built with the mesh tool's file writer.
//   mesh_seed_maker <output dir>
#include <cstdio>
#include <string>

#include "tools/mesh_tool/mesh_file_writer.h"

namespace {

// Slots inside the fuzz target's 16-slot table.
const NodeSlots kSlots{0, 3, 6, 12, 12, 13, 9, 12, 12};

NodeRecord triangle(float x) {
  NodeRecord n;
  n.positions = {x, 0, 0, x + 1, 0, 0, x, 1, 0};
  n.indices = {0, 1, 2};
  n.slots = kSlots;
  return n;
}

bool save(const std::string& dir, const char* name, const std::vector<MeshRecord>& meshes) {
  MeshFileWriter w;
  w.writeFile(meshes);
  return w.save(dir + "/" + name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mesh_seed_maker <output dir>\n");
    return 2;
  }
  const std::string dir = argv[1];
  NodeRecord skinned = triangle(0);
  skinned.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  skinned.texCoords = {0, 0, 1, 0, 0, 1};
  skinned.jointIndices = {0, 1, FILE_NO_INDEX, 0, 1, 0, 0, 0, 2, 0, 0, 0};
  skinned.jointWeights = {0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  skinned.skeleton = 0;
  NodeRecord child = triangle(2);
  child.children = {triangle(3)};
  skinned.children = {child, triangle(4)};
  JointRecord tip{2, 3, 1, 5, {}};
  JointRecord fold{1, 3, 1, 5, {tip}};
  SkeletonRecord skeleton{3, {JointRecord{0, 0, 1, 2, {fold}}}};

  NodeRecord deep = triangle(0);
  for (int i = 1; i < 6; ++i) {
    NodeRecord parent = triangle(static_cast<float>(i));
    parent.children = {deep};
    deep = parent;
  }
  const bool ok = save(dir, "one_triangle.dat", {MeshRecord{{triangle(0)}, {}}}) &&
                  save(dir, "skinned_tree.dat", {MeshRecord{{skinned, triangle(9)}, {skeleton}}}) &&
                  save(dir, "two_meshes.dat", {MeshRecord{{triangle(0)}, {}}, MeshRecord{{deep}, {skeleton}}});
  if (!ok) {
    std::fprintf(stderr, "mesh_seed_maker: cannot write to %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
