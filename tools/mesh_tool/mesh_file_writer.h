// Writing the mesh file: the two counts, the integer stream and the float
// stream, with each item in the order the engine's reader consumes it. Used
// by the craft generator and by the tests' fixtures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t FILE_NO_INDEX = 65536;

// The nine ParamTable slots of a node, in file order.
struct NodeSlots {
  int32_t translation, rotation, scale, metallic, roughness, baseColor, emission, textureLayer, materialMode;
};

struct NodeRecord {
  std::vector<float> positions;  // x, y, z per vertex
  std::vector<float> normals;    // empty or one triple per vertex
  std::vector<float> texCoords;  // empty or one pair per vertex
  std::vector<int32_t> jointIndices;  // empty or four per vertex
  std::vector<float> jointWeights;    // same count as jointIndices
  std::vector<int32_t> indices;
  int32_t skeleton = FILE_NO_INDEX;
  float bindShape[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  NodeSlots slots{};
  std::vector<NodeRecord> children;
};

// Joint transforms name parameters by id (not slots).
struct JointRecord {
  int32_t paletteIndex = 0;
  int32_t translationParam = 0, rotationParam = 0, scaleParam = 0;
  std::vector<JointRecord> children;
};

struct SkeletonRecord {
  int32_t paletteSize = 0;
  std::vector<JointRecord> roots;
};

struct MeshRecord {
  std::vector<NodeRecord> nodes;
  std::vector<SkeletonRecord> skeletons;
};

class MeshFileWriter {
 public:
  std::vector<int32_t> ints;
  std::vector<float> floats;

  void writeFile(const std::vector<MeshRecord>& meshes);
  void writeMesh(const MeshRecord& mesh);
  void writeNode(const NodeRecord& node);
  void writeSkeleton(const SkeletonRecord& skeleton);
  void writeJoint(const JointRecord& joint);

  // The header and both streams, little-endian.
  std::vector<uint8_t> bytes() const;
  // Writes bytes() as the file `path`, whole or not at all; false, with the
  // cause in `error`, when it cannot be written.
  bool save(const std::string& path, std::string& error) const;
};
