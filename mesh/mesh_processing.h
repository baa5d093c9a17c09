// Computations on mesh data: node and joint transforms from the animated
// values, the skinning palette of a skeleton, and smooth normals for nodes
// whose file data has none. `values` is the ParamTable's value array; the
// overloads without it read the engine context's table.
#pragma once
#include "core/dyn_array.h"
#include "mesh/mesh.h"

// localTransform of the three Vec3 values at the node's translation,
// rotation and scale slots, as they are now.
Mat4 nodeLocalTransform(const MeshNode& node, const float* values);
Mat4 nodeLocalTransform(const MeshNode& node);

// The palette of skeleton.jointCount matrices: the skinning matrix (world ×
// inverse bind) of every joint at its paletteIndex, zero where no joint
// writes. Written into `palette`, whose storage is reused (it grows only
// for a skeleton larger than any before), so the frame loop allocates
// nothing; the returning form makes a fresh array (tools and tests).
void buildPosePalette(const Skeleton& skeleton, const float* values, DynArray<Mat4>& palette);
void buildPosePalette(const Skeleton& skeleton, DynArray<Mat4>& palette);
DynArray<Mat4> buildPosePalette(const Skeleton& skeleton, const float* values);

// Appends one unit normal per position: the normalized sum of the unit face
// normals of the triangles that use the vertex. A degenerate triangle
// contributes (1, 0, 0); a vertex no triangle uses gets (1, 0, 0). Every
// index must be below positions.count; a last incomplete triangle is ignored.
void generateNormals(const DynArray<Vec3>& positions, const DynArray<int32_t>& indices, DynArray<Vec3>& normals);
