// The mesh file writer.
#include "tools/mesh_tool/mesh_file_writer.h"

#include <cstring>
#include <fstream>

#include "devkit/file_output.h"

namespace {

// Flattens a tree of mesh records into two streams, integers and floats, then packs both as 32-bit
// words, low byte first, behind their two lengths. writeFile walks meshes, nodes, skeletons and
// joints depth first, and each step appends to the shared ints and floats, so the order of the
// pushes is the file format. bytes and save take the streams as they stand, so they come after
// writeFile. The streams are not cleared here, so a writer serves one file.
void appendWord(std::vector<uint8_t>& out, uint32_t word) {
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(word >> (8 * b)));
}

}  // namespace

void MeshFileWriter::writeFile(const std::vector<MeshRecord>& meshes) {
  ints.push_back(static_cast<int32_t>(meshes.size()));
  for (const MeshRecord& mesh : meshes) writeMesh(mesh);
}

void MeshFileWriter::writeMesh(const MeshRecord& mesh) {
  ints.push_back(static_cast<int32_t>(mesh.nodes.size()));
  for (const NodeRecord& node : mesh.nodes) writeNode(node);
  ints.push_back(static_cast<int32_t>(mesh.skeletons.size()));
  for (const SkeletonRecord& skeleton : mesh.skeletons) writeSkeleton(skeleton);
}

void MeshFileWriter::writeNode(const NodeRecord& node) {
  const auto floatsOf = [this](const std::vector<float>& values, size_t perVertex) {
    // The count is in vertices, not floats: nine position floats at 3 per vertex write 3. An empty
    // array writes 0 and adds no floats.
    ints.push_back(static_cast<int32_t>(values.size() / perVertex));
    floats.insert(floats.end(), values.begin(), values.end());
  };
  floatsOf(node.positions, 3);
  floatsOf(node.normals, 3);
  floatsOf(node.texCoords, 2);
  const size_t influences = node.jointIndices.size() / 4;
  ints.push_back(static_cast<int32_t>(influences));
  // The count comes from jointIndices alone, so jointWeights must be at least as long.
  for (size_t v = 0; v < influences; ++v) {
    ints.insert(ints.end(), node.jointIndices.begin() + 4 * v, node.jointIndices.begin() + 4 * v + 4);
    floats.insert(floats.end(), node.jointWeights.begin() + 4 * v, node.jointWeights.begin() + 4 * v + 4);
  }
  ints.push_back(static_cast<int32_t>(node.indices.size()));
  ints.insert(ints.end(), node.indices.begin(), node.indices.end());
  ints.push_back(node.skeleton);
  // The matrix is present only for a skinned node; a reader has to test the skeleton integer just
  // written before taking 16 floats.
  if (node.skeleton != FILE_NO_INDEX) floats.insert(floats.end(), node.bindShape, node.bindShape + 16);
  const NodeSlots& s = node.slots;
  for (int32_t slot : {s.translation, s.rotation, s.scale, s.metallic, s.roughness, s.baseColor, s.emission,
                       s.textureLayer, s.materialMode}) {
    ints.push_back(slot);
  }
  ints.push_back(static_cast<int32_t>(node.children.size()));
  // Children follow their parent directly: A with child C, then sibling B, is stored as A, C, B.
  for (const NodeRecord& child : node.children) writeNode(child);
}

void MeshFileWriter::writeSkeleton(const SkeletonRecord& skeleton) {
  ints.push_back(skeleton.paletteSize);
  ints.push_back(static_cast<int32_t>(skeleton.roots.size()));
  for (const JointRecord& joint : skeleton.roots) writeJoint(joint);
}

void MeshFileWriter::writeJoint(const JointRecord& joint) {
  ints.push_back(joint.paletteIndex);
  ints.push_back(joint.translationParam);
  ints.push_back(joint.rotationParam);
  ints.push_back(joint.scaleParam);
  // A leaf writes 0 here, which ends its branch.
  ints.push_back(static_cast<int32_t>(joint.children.size()));
  for (const JointRecord& child : joint.children) writeJoint(child);
}

std::vector<uint8_t> MeshFileWriter::bytes() const {
  std::vector<uint8_t> out;
  out.reserve(8 + 4 * (ints.size() + floats.size()));
  appendWord(out, static_cast<uint32_t>(ints.size()));
  appendWord(out, static_cast<uint32_t>(floats.size()));
  for (int32_t value : ints) appendWord(out, static_cast<uint32_t>(value));
  for (float value : floats) {
    uint32_t word = 0;
    // Copies the bit pattern, where a cast would round: 1.5 becomes 0x3FC00000, stored as 00 00 C0
    // 3F.
    std::memcpy(&word, &value, 4);
    appendWord(out, word);
  }
  return out;
}

bool MeshFileWriter::save(const std::string& path, std::string& error) const {
  // Whole or not at all: a truncated meshes.dat would look up to date to the
  // build and load as a show without its craft.
  const std::vector<uint8_t> data = bytes();
  return writeFileReplacing(path, data.data(), data.size(), error);
}
