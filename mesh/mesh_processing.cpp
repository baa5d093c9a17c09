// Node transforms, pose palettes and generated normals.
#include "mesh/mesh_processing.h"

#include "core/heap.h"
#include "mesh/matrix.h"

namespace {

// Turns parameter values into transforms by reading three consecutive floats at each slot and
// passing them to localTransform. Palettes come from a depth-first walk of the joint tree, with
// the palette itself holding parent matrices on the way. Slots and palette indices are used
// unchecked here, so they must have been validated when the mesh was read.
Vec3 vec3At(const float* values, int32_t slot) { return vec3(values[slot], values[slot + 1], values[slot + 2]); }

Mat4 transformAt(const float* values, int32_t translationSlot, int32_t rotationSlot, int32_t scaleSlot) {
  return localTransform(vec3At(values, translationSlot), vec3At(values, rotationSlot), vec3At(values, scaleSlot));
}

// Writes the joint's world matrix while its children are evaluated (they
// read it as their parent), then replaces it by the skinning matrix.
void evaluateJoint(const Joint& joint, int32_t parent, const float* values, DynArray<Mat4>& palette) {
  Mat4 local = transformAt(values, joint.translationSlot, joint.rotationSlot, joint.scaleSlot);
  if (parent != NoIndex) local = multiplyMatrices(palette[parent], local);
  palette[joint.paletteIndex] = local;
  for (uint32_t i = 0; i < joint.childCount; ++i) evaluateJoint(joint.children[i], joint.paletteIndex, values, palette);
  // Must follow the loop: done earlier, the children would inherit the inverse bind matrix as
  // well.
  palette[joint.paletteIndex] = multiplyMatrices(local, joint.inverseBindMatrix);
}

}  // namespace

Mat4 nodeLocalTransform(const MeshNode& node, const float* values) {
  return transformAt(values, node.translationSlot, node.rotationSlot, node.scaleSlot);
}

void buildPosePalette(const Skeleton& skeleton, const float* values, DynArray<Mat4>& palette) {
  const int32_t joints = skeleton.jointCount > 0 ? skeleton.jointCount : 0;
  palette.reserve(joints > 0 ? joints : 1);
  palette.count = joints;
  // Reused storage still holds the previous pose, so it is cleared for entries no joint writes.
  fillBytes(palette.items, 0, sizeof(Mat4) * static_cast<size_t>(joints));
  for (int32_t i = 0; i < skeleton.roots.count; ++i) evaluateJoint(skeleton.roots[i], NoIndex, values, palette);
}

DynArray<Mat4> buildPosePalette(const Skeleton& skeleton, const float* values) {
  DynArray<Mat4> palette(0);
  buildPosePalette(skeleton, values, palette);
  return palette;
}

// `normals` must be empty on entry, since the sums go to entries counted from 0.
void generateNormals(const DynArray<Vec3>& positions, const DynArray<int32_t>& indices, DynArray<Vec3>& normals) {
  for (int32_t i = 0; i < positions.count; ++i) normals.push(vec3(0.0f, 0.0f, 0.0f));
  const int32_t triangles = indices.count / 3;
  for (int32_t t = 0; t < triangles; ++t) {
    const int32_t a = indices[3 * t], b = indices[3 * t + 1], c = indices[3 * t + 2];
    // Winding sets the direction: (0,0,0), (1,0,0), (0,1,0) gives (0, 0, 1). Normalizing before
    // the sum makes a large triangle count no more than a small one.
    const Vec3 n = normalized(cross(sub(positions[b], positions[a]), sub(positions[c], positions[a])));
    addInPlace(normals[a], n);
    addInPlace(normals[b], n);
    addInPlace(normals[c], n);
  }
  for (int32_t i = 0; i < normals.count; ++i) normalize(normals[i]);
}
