// A mesh node's GL objects and its drawing with the mesh program's material
// and model uniforms (locations 101 to 107). Main (GL) thread only.
#pragma once
#include "mesh/mesh.h"

// Vertex attribute locations of the mesh program.
enum MeshAttribute : uint32_t {
  ATTRIBUTE_POSITION = 0,
  ATTRIBUTE_NORMAL = 1,
  ATTRIBUTE_TEXCOORD = 2,
  ATTRIBUTE_JOINT_INDICES = 3,
  ATTRIBUTE_JOINT_WEIGHTS = 4,
};

// One vertex array and 3 to 6 buffers, in the order positions, normals,
// texture coordinates (if any), joint indices and weights (if any), indices.
// Generates smooth normals first when the node has none. Leaves the node's
// vertex array bound.
void createNodeBuffers(MeshNode& node);
// glDrawElements of the node's complete triangles; vertex array 0 after.
void drawNode(const MeshNode& node);
// On the program in use: the node's material uniforms from the ParamTable,
// its world matrix parentWorld × local at 107, the draw, then every child
// with this node's world matrix.
void drawNodeTree(const MeshNode& node, Mat4 parentWorld, const float* values);
void drawNodeTree(const MeshNode& node, Mat4 parentWorld);
