// The in-memory model of the meshes: a Mesh holds a tree of MeshNodes
// (geometry, GL objects, the ParamTable slots that animate them) and the
// Skeletons of Joints that skin them. Built once while the mesh file is read,
// read-only afterwards; animation comes only from the ParamTable values the
// slots name.
//
// Copies follow the arrays' rules: a MeshNode copy duplicates its six arrays
// but shares its child block and GL objects with the source; a Skeleton copy
// duplicates its root array, whose Joints share their child blocks. Child
// blocks and GL objects are never released (they live until the process
// ends).
#pragma once
#include <cstdint>

#include "core/dyn_array.h"
#include "mesh/mesh_types.h"

struct Joint {
  int32_t paletteIndex;
  Mat4 inverseBindMatrix;  // inverse of the rest world matrix
  int32_t translationSlot;  // three slots each, resolved from parameter ids
  int32_t rotationSlot;     // Euler angles in degrees
  int32_t scaleSlot;
  uint32_t childCount;
  Joint* children;  // block of childCount joints
};

struct Skeleton {
  int32_t jointCount = 0;  // palette size; every paletteIndex is below it
  DynArray<Joint> roots;
};

struct MeshNode {
  uint32_t vertexArray = 0;
  uint32_t buffers[6] = {};  // positions, normals, [texCoords], [joint indices, weights], indices
  int32_t triangleCount = 0;
  int32_t bufferCount = 0;
  DynArray<Vec3> positions;
  DynArray<Vec3> normals;
  DynArray<Vec2> texCoords;
  DynArray<IVec4> jointIndices;
  DynArray<Vec4> jointWeights;
  DynArray<int32_t> indices;
  int32_t skeletonIndex = 0;
  Mat4 bindShapeMatrix{};  // all zeros without a skeleton
  int32_t translationSlot = 0;
  int32_t rotationSlot = 0;
  int32_t scaleSlot = 0;
  int32_t metallicSlot = 0;
  int32_t roughnessSlot = 0;
  int32_t baseColorSlot = 0;
  int32_t emissionSlot = 0;
  int32_t textureLayerSlot = 0;
  int32_t materialModeSlot = 0;
  uint32_t childCount = 0;
  MeshNode* children = nullptr;  // block of childCount nodes
};

struct Mesh {
  DynArray<MeshNode> nodes;  // top-level nodes in file order
  int32_t nodeCount = 0;
  DynArray<Skeleton> skeletons;
  uint32_t skeletonCount = 0;

  MeshNode* node(int32_t i) { return nodes.at(i); }
  Skeleton* skeletonAt(int32_t i) { return skeletons.at(i); }
  // The skeleton a node names, or null for NoIndex or an index that names
  // no skeleton of this mesh (a damaged file): skip skinning then.
  const Skeleton* skeletonOf(const MeshNode& node) const {
    if (node.skeletonIndex < 0 || node.skeletonIndex >= skeletons.count) return nullptr;
    return skeletons.at(node.skeletonIndex);
  }
};
