// libFuzzer target for the mesh file reader: any bytes as meshes.dat, then
// what the geometry pass does with what was loaded (the pose palette of
// every skeleton, every node's transform and material slots, every index
// and joint influence the vertex shader would follow), so a count, index or
// slot that escapes the reader's checks is an AddressSanitizer report. The
// loaded meshes are released again (the show keeps them for its lifetime).
#include <cstddef>
#include <cstdint>

#include "mesh/matrix.h"
#include "mesh/mesh_processing.h"
#include "mesh/mesh_reader.h"

namespace {

// The shipped parameter table (generated from data/project/params.txt), at
// its initial values, so that the shipped meshes.dat reads to its end.
#include "shipped_param_table.inc"

ParamTable& table() {
  static ParamTable params;
  if (params.descriptors.count == 0) {
    int32_t next = 0;
    for (int32_t p = 0; p < kShippedParamCount; ++p) {
      const int32_t index = params.addParam(kShippedParamWidths[p]);
      for (int32_t k = 0; k < kShippedParamWidths[p]; ++k, ++next) {
        params.descriptor(index).initialValues.push(kShippedInitialValues[next]);
        params.value(params.descriptor(index).firstSlot + k) = kShippedInitialValues[next];
      }
    }
  }
  return params;
}

void makeObjects(MeshNode& node) {
  node.triangleCount = node.indices.count / 3;
  if (node.normals.count == 0) generateNormals(node.positions, node.indices, node.normals);
}

volatile float sink;

void visitNode(const MeshNode& node, const float* values) {
  const Mat4 local = nodeLocalTransform(node, values);
  float sum = local.m[0] + values[node.metallicSlot] + values[node.roughnessSlot] + values[node.textureLayerSlot] +
              values[node.materialModeSlot] + values[node.baseColorSlot + 2] + values[node.emissionSlot + 2];
  for (int32_t i = 0; i < node.triangleCount * 3; ++i) sum += node.positions[node.indices[i]].x;
  for (int32_t i = 0; i < node.normals.count; ++i) sum += node.normals[i].y;
  for (int32_t i = 0; i < node.jointIndices.count; ++i) {
    const IVec4 j = node.jointIndices[i];
    const Vec4 w = node.jointWeights[i];
    const int32_t index[4] = {j.x, j.y, j.z, j.w};
    const float weight[4] = {w.x, w.y, w.z, w.w};
    for (int k = 0; k < 4 && index[k] != NoIndex && weight[k] != 0; ++k) {
      if (index[k] < 0 || index[k] >= MAX_PALETTE_SIZE) __builtin_trap();
    }
  }
  if (node.positions.count != node.normals.count) __builtin_trap();
  sink = sum;
  for (uint32_t c = 0; c < node.childCount; ++c) visitNode(node.children[c], values);
}

void releaseJoint(Joint& joint) {
  for (uint32_t c = 0; c < joint.childCount; ++c) releaseJoint(joint.children[c]);
  delete[] joint.children;
}

void releaseNode(MeshNode& node) {
  for (uint32_t c = 0; c < node.childCount; ++c) releaseNode(node.children[c]);
  delete[] node.children;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ParamTable& params = table();
  DynArray<Mesh*> meshes;
  readMeshFile(data, size, params, makeObjects, meshes);
  for (int32_t m = 0; m < meshes.count; ++m) {
    Mesh& mesh = *meshes[m];
    for (int32_t s = 0; s < mesh.skeletons.count; ++s) {
      DynArray<Mat4> palette = buildPosePalette(mesh.skeletons[s], params.values.items);
      sink = palette.count > 0 ? palette[palette.count - 1].m[15] : 0.0f;
    }
    for (int32_t n = 0; n < mesh.nodes.count; ++n) {
      visitNode(mesh.nodes[n], params.values.items);
      mesh.skeletonOf(mesh.nodes[n]);
    }
    for (int32_t n = 0; n < mesh.nodes.count; ++n) releaseNode(mesh.nodes[n]);
    for (int32_t s = 0; s < mesh.skeletons.count; ++s) {
      for (int32_t r = 0; r < mesh.skeletons[s].roots.count; ++r) releaseJoint(mesh.skeletons[s].roots[r]);
    }
    delete &mesh;
  }
  return 0;
}
