// The mesh file reader without GL: stream order, depth-first children,
// slots and joint parameters, and a table of damaged and truncated files
// that must load safely (what is complete, nothing out of bounds).
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "mesh/load_meshes.h"
#include "mesh/matrix.h"
#include "mesh/mesh_processing.h"
#include "mesh/mesh_reader.h"
#include "tests/mesh/mesh_test_support.h"
#include "tools/mesh_tool/mesh_file_writer.h"

namespace {

// Grows with each load in the process and is not reset between tests, so a test can ask only
// whether it is above zero, not for an exact number.
int objectsMade = 0;

// Stands in for createNodeBuffers: what it does to the arrays, without GL.
void makeObjectsWithoutGl(MeshNode& node) {
  // Filling in missing normals here is what lets expectSoundNode demand one normal per position on
  // every node, although most records in these tests carry none. The integer division drops an
  // incomplete last triangle: 5 indices count as 1 triangle.
  ++objectsMade;
  node.triangleCount = node.indices.count / 3;
  if (node.normals.count == 0) generateNormals(node.positions, node.indices, node.normals);
}

// Parameters 0..3 are three wide (translation 0 0 0, angles 0 0 0, scale
// 1 1 1, offset 1 0 0), parameter 4 is one wide: 13 slots.
void makeParams(ParamTable& params) {
  // Parameter 3 serves as a joint translation in fullMeshes, so each joint using it sits one unit
  // along x from its parent. Parameter 4 is there to be the wrong width for a joint.
  fillParams(params, {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0.5f}});
}

// With 13 slots, a three-wide value may start at 10 at the latest, and slot 12 is the last one a
// single value can use. The scale's slots 6 to 8 double as base colour and the translation's 0 to
// 2 as emission.
const NodeSlots kSlots{0, 3, 6, 12, 12, 6, 0, 12, 12};

// The tag becomes the x of the first vertex, which tagOf reads back after loading, so a test can
// tell which record a node came from. Nine floats and three indices are the whole geometry;
// normals are left out on purpose.
NodeRecord triangle(float tag) {
  NodeRecord n;
  n.positions = {tag, 0, 0, tag + 1, 0, 0, tag, 1, 0};
  n.indices = {0, 1, 2};
  n.slots = kSlots;
  return n;
}

// Returns a fresh vector that is usually a temporary. It is gone once the Loaded constructor ends,
// so what the tests inspect afterwards cannot depend on these bytes.
std::vector<uint8_t> fileOf(const std::vector<MeshRecord>& meshes) {
  MeshFileWriter w;
  w.writeFile(meshes);
  return w.bytes();
}

struct Loaded {
  ParamTable params;
  DynArray<Mesh*> meshes;
  MeshFileReport report{};

  // The table must be filled before the read: slots are checked against its size, joint parameters
  // are looked up in it, and rest poses come from its initial values.
  explicit Loaded(const std::vector<uint8_t>& bytes) {
    makeParams(params);
    report = readMeshFile(bytes.data(), bytes.size(), params, makeObjectsWithoutGl, meshes);
  }
  // Needs i below meshes.count; tests of damaged files check the count first.
  Mesh& mesh(int32_t i) { return *meshes[i]; }
};

// Words are counted from the start of the file, header included, and stored low byte first:
// 0x7fffffff becomes ff ff ff 7f. Integer i of the stream is therefore word 2 + i.
void putWord(std::vector<uint8_t>& bytes, size_t word, uint32_t value) {
  for (int b = 0; b < 4; ++b) bytes[4 * word + b] = static_cast<uint8_t>(value >> (8 * b));
}

// Every loaded node and joint keeps the promises the drawing code relies on.
void expectSoundNode(const MeshNode& n, int32_t slotCount, int32_t depth) {
  // The root has depth 0, so the deepest allowed node has depth MAX_TREE_DEPTH - 1. A failed
  // ASSERT leaves only this call, which also ends the recursion on a tree that is too deep.
  ASSERT_LT(depth, MAX_TREE_DEPTH);
  const int32_t p = n.positions.count;
  EXPECT_EQ(n.normals.count, p);
  // Texture coordinates and joint influences are optional, but when present they must match the
  // positions one for one, because a vertex index below p is used for every array.
  EXPECT_TRUE(n.texCoords.count == 0 || n.texCoords.count == p);
  EXPECT_EQ(n.jointIndices.count, n.jointWeights.count);
  EXPECT_TRUE(n.jointIndices.count == 0 || n.jointIndices.count == p);
  for (int32_t i = 0; i < n.indices.count; ++i) EXPECT_TRUE(n.indices[i] >= 0 && n.indices[i] < p);
  // These values take three consecutive slots, so the last of them has to fit too: of 13 slots, a
  // start at 11 would reach slot 13 and fail.
  for (int32_t slot : {n.translationSlot, n.rotationSlot, n.scaleSlot, n.baseColorSlot, n.emissionSlot}) {
    EXPECT_TRUE(slot >= 0 && slot + 3 <= slotCount);
  }
  for (int32_t slot : {n.metallicSlot, n.roughnessSlot, n.textureLayerSlot, n.materialModeSlot}) {
    EXPECT_TRUE(slot >= 0 && slot < slotCount);
  }
  for (uint32_t c = 0; c < n.childCount; ++c) expectSoundNode(n.children[c], slotCount, depth + 1);
}

void expectSoundJoint(const Joint& j, int32_t paletteSize, int32_t depth) {
  ASSERT_LT(depth, MAX_TREE_DEPTH);
  // The index selects a matrix in a palette of paletteSize entries, so paletteSize itself is
  // already out of range.
  EXPECT_TRUE(j.paletteIndex >= 0 && j.paletteIndex < paletteSize);
  for (uint32_t c = 0; c < j.childCount; ++c) expectSoundJoint(j.children[c], paletteSize, depth + 1);
}

// Run on whole and damaged loads alike: whatever the reader kept has to be usable, and the stored
// counts have to agree with the arrays, since code may loop over either.
void expectSound(Loaded& loaded) {
  for (int32_t m = 0; m < loaded.meshes.count; ++m) {
    Mesh& mesh = loaded.mesh(m);
    EXPECT_EQ(mesh.nodeCount, mesh.nodes.count);
    EXPECT_EQ(mesh.skeletonCount, static_cast<uint32_t>(mesh.skeletons.count));
    for (int32_t i = 0; i < mesh.nodes.count; ++i) expectSoundNode(mesh.nodes[i], loaded.params.values.count, 0);
    for (int32_t s = 0; s < mesh.skeletons.count; ++s) {
      const Skeleton& skeleton = mesh.skeletons[s];
      EXPECT_TRUE(skeleton.jointCount >= 0 && skeleton.jointCount <= MAX_PALETTE_SIZE);
      for (int32_t r = 0; r < skeleton.roots.count; ++r) expectSoundJoint(skeleton.roots[r], skeleton.jointCount, 0);
    }
  }
}

// Mesh 0: node A (skinned, with normals, texture coordinates and two
// children, the first with a child of its own), node B (no skeleton); one
// skeleton of palette size 4 with a three-joint chain. Mesh 1: one node.
std::vector<MeshRecord> fullMeshes() {
  NodeRecord a = triangle(10);
  a.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  a.texCoords = {0, 0, 1, 0, 0, 1};
  // Four indices per vertex: the first vertex uses joints 0 and 2 and ends its list with the
  // marker, the second uses joint 2, the third joint 3. Entry 1 is used by no vertex and named by
  // no joint.
  a.jointIndices = {0, 2, FILE_NO_INDEX, 0, 2, 0, 0, 0, 3, 0, 0, 0};
  a.jointWeights = {0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  a.skeleton = 0;
  // Sixteen different values, so a shifted or transposed matrix cannot pass for the right one.
  for (int i = 0; i < 16; ++i) a.bindShape[i] = static_cast<float>(100 + i);
  NodeRecord a1 = triangle(20);
  // Records are nested by copying, so each one must be finished before it goes into its parent.
  // The joints below are built from the tip of the chain upwards for the same reason.
  a1.children = {triangle(21)};
  a.children = {a1, triangle(30)};
  MeshRecord first;
  first.nodes = {a, triangle(40)};
  JointRecord j2{3, 3, 1, 2, {}};
  JointRecord j1{2, 3, 1, 2, {j2}};
  JointRecord j0{0, 0, 1, 2, {j1}};
  first.skeletons = {SkeletonRecord{4, {j0}}};
  MeshRecord second;
  second.nodes = {triangle(50)};
  return {first, second};
}

// The -1 for a node without positions matches no tag in use, since all of those are zero or more.
float tagOf(const MeshNode& n) { return n.positions.count > 0 ? n.positions[0].x : -1.0f; }

}  // namespace

TEST(MeshReader, ReadsEveryItemInStreamOrder) {
  MeshFileWriter w;
  w.writeFile(fullMeshes());
  Loaded loaded(w.bytes());
  ASSERT_TRUE(loaded.report.complete);
  // Reading exactly as many items as were written shows that nothing was skipped or taken twice,
  // even where a wrong value would not show.
  EXPECT_EQ(loaded.report.intsRead, w.ints.size());
  EXPECT_EQ(loaded.report.floatsRead, w.floats.size());
  ASSERT_EQ(loaded.meshes.count, 2);
  Mesh& mesh = loaded.mesh(0);
  ASSERT_EQ(mesh.nodeCount, 2);
  const MeshNode& a = mesh.nodes[0];
  EXPECT_EQ(a.texCoords.count, 3);
  EXPECT_FLOAT_EQ(a.texCoords[2].y, 1.0f);
  ASSERT_EQ(a.jointIndices.count, 3);
  EXPECT_EQ(a.jointIndices[0].z, NoIndex);
  EXPECT_FLOAT_EQ(a.jointWeights[0].y, 0.5f);
  EXPECT_EQ(a.jointIndices[2].x, 3);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(a.bindShapeMatrix.m[i], 100.0f + i);
  EXPECT_EQ(mesh.skeletonCount, 1u);
  EXPECT_EQ(loaded.mesh(1).nodeCount, 1);
  EXPECT_FLOAT_EQ(tagOf(loaded.mesh(1).nodes[0]), 50.0f);
  EXPECT_EQ(objectsMade > 0, true);
  expectSound(loaded);
}

TEST(MeshReader, NodeWithoutSkeletonConsumesNoMatrixFloats) {
  // The plain node comes first on purpose. If the reader took 16 matrix floats for it, the skinned
  // node's positions would start 16 floats late and its tag would not be 2.
  NodeRecord plain = triangle(1);
  NodeRecord skinned = triangle(2);
  skinned.skeleton = 0;
  for (int i = 0; i < 16; ++i) skinned.bindShape[i] = static_cast<float>(-i);
  MeshRecord mesh;
  mesh.nodes = {plain, skinned};
  mesh.skeletons = {SkeletonRecord{1, {JointRecord{0, 0, 1, 2, {}}}}};
  Loaded loaded(fileOf({mesh}));
  ASSERT_TRUE(loaded.report.complete);
  const MeshNode& first = loaded.mesh(0).nodes[0];
  const MeshNode& second = loaded.mesh(0).nodes[1];
  EXPECT_EQ(first.skeletonIndex, NoIndex);
  expectMatrixNear(first.bindShapeMatrix, Mat4{}, 0.0f, "no skeleton");
  EXPECT_FLOAT_EQ(tagOf(second), 2.0f);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(second.bindShapeMatrix.m[i], static_cast<float>(-i));
  EXPECT_EQ(loaded.mesh(0).skeletonOf(first), nullptr);
  EXPECT_EQ(loaded.mesh(0).skeletonOf(second), loaded.mesh(0).skeletons.at(0));
}

TEST(MeshReader, ChildrenAreReadDepthFirst) {
  Loaded loaded(fileOf(fullMeshes()));
  // The expected tags run 20, 21, 30, 40 in stream order. A reader taking siblings before
  // grandchildren would put 21 where 30 belongs.
  const MeshNode& a = loaded.mesh(0).nodes[0];
  ASSERT_EQ(a.childCount, 2u);
  EXPECT_FLOAT_EQ(tagOf(a.children[0]), 20.0f);
  ASSERT_EQ(a.children[0].childCount, 1u);
  EXPECT_FLOAT_EQ(tagOf(a.children[0].children[0]), 21.0f);
  EXPECT_FLOAT_EQ(tagOf(a.children[1]), 30.0f);
  EXPECT_FLOAT_EQ(tagOf(loaded.mesh(0).nodes[1]), 40.0f);
  // Generated normals for the children too: each made its objects.
  EXPECT_EQ(a.children[0].children[0].normals.count, 3);
}

TEST(MeshReader, NodeSlotsStayAndJointIdsBecomeSlots) {
  Loaded loaded(fileOf(fullMeshes()));
  // A node's file record already holds slot numbers, which come through unchanged, while a joint's
  // record holds parameter numbers that are turned into first slots. Confusing the two would give
  // j1 a translation slot of 3 instead of 9.
  const MeshNode& b = loaded.mesh(0).nodes[1];
  EXPECT_EQ(b.translationSlot, 0);
  EXPECT_EQ(b.rotationSlot, 3);
  EXPECT_EQ(b.scaleSlot, 6);
  EXPECT_EQ(b.metallicSlot, 12);
  EXPECT_EQ(b.baseColorSlot, 6);
  EXPECT_EQ(b.materialModeSlot, 12);
  const Skeleton& skeleton = loaded.mesh(0).skeletons[0];
  EXPECT_EQ(skeleton.jointCount, 4);
  ASSERT_EQ(skeleton.roots.count, 1);
  const Joint& j0 = skeleton.roots[0];
  ASSERT_EQ(j0.childCount, 1u);
  const Joint& j1 = j0.children[0];
  // Parameter 3 starts at slot 9, parameter 1 at 3, parameter 2 at 6.
  EXPECT_EQ(j1.translationSlot, 9);
  EXPECT_EQ(j1.rotationSlot, 3);
  EXPECT_EQ(j1.scaleSlot, 6);
  EXPECT_EQ(j0.translationSlot, 0);
  // Rest poses from the initial values: j1 sits at (1, 0, 0), j2 at (2, 0, 0).
  expectMatrixNear(j1.inverseBindMatrix, translateMatrix(identityMatrix(1.0f), vec3(-1, 0, 0)), 1e-6f, "j1");
  // j0 sits at the origin without turn or scale, and j1 and j2 each add (1, 0, 0). So j2 rests at
  // x = 2 and its inverse moves by -2.
  expectMatrixNear(j1.children[0].inverseBindMatrix, translateMatrix(identityMatrix(1.0f), vec3(-2, 0, 0)), 1e-6f,
                   "j2");
  // Later changes to the values do not move the rest pose; at the initial
  // values the palette is identity.
  DynArray<Mat4> palette = buildPosePalette(skeleton, loaded.params.values.items);
  for (int32_t i : {0, 2, 3}) expectMatrixNear(palette[i], identityMatrix(1.0f), 1e-6f, "rest palette");
  expectMatrixNear(palette[1], Mat4{}, 0.0f, "unnamed entry");
}

TEST(MeshReader, EveryCutOfEitherStreamLoadsACompletePrefix) {
  MeshFileWriter full;
  full.writeFile(fullMeshes());
  Loaded reference(full.bytes());
  // Shortens the two streams independently, so running out of integers and running out of floats
  // can each be tested while the other stream is whole.
  const auto cut = [&](size_t intWords, size_t floatWords) {
    MeshFileWriter w;
    w.ints.assign(full.ints.begin(), full.ints.begin() + intWords);
    w.floats.assign(full.floats.begin(), full.floats.begin() + floatWords);
    return w.bytes();
  };
  const auto expectPrefix = [&](Loaded& loaded, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(loaded.report.complete);
    expectSound(loaded);
    ASSERT_LE(loaded.meshes.count, 2);
    // Comparing tags at equal positions shows that the loaded nodes are a prefix of the full list:
    // a node dropped from the middle would shift the later tags. Three positions each show that no
    // half-read node was kept.
    for (int32_t m = 0; m < loaded.meshes.count; ++m) {
      ASSERT_LE(loaded.mesh(m).nodeCount, reference.mesh(m).nodeCount);
      for (int32_t n = 0; n < loaded.mesh(m).nodeCount; ++n) {
        EXPECT_FLOAT_EQ(tagOf(loaded.mesh(m).nodes[n]), tagOf(reference.mesh(m).nodes[n]));
        EXPECT_EQ(loaded.mesh(m).nodes[n].positions.count, 3);
      }
    }
  };
  // The loop stops short of the full length, because an uncut stream would load as complete and
  // fail expectPrefix.
  for (size_t k = 0; k < full.ints.size(); ++k) {
    Loaded loaded(cut(k, full.floats.size()));
    expectPrefix(loaded, "integer stream cut at word " + std::to_string(k));
  }
  for (size_t k = 0; k < full.floats.size(); ++k) {
    Loaded loaded(cut(full.ints.size(), k));
    expectPrefix(loaded, "float stream cut at float " + std::to_string(k));
  }
  // The file itself cut short: the header announces more than it holds.
  const std::vector<uint8_t> bytes = full.bytes();
  // Cutting byte by byte also covers ends inside the eight-byte header and in the middle of a
  // word.
  for (size_t size = 0; size < bytes.size(); ++size) {
    std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + size);
    Loaded loaded(shorter);
    expectPrefix(loaded, "file cut at byte " + std::to_string(size));
  }
  // Cut inside the first node's second child, the first mesh keeps node A
  // with its complete first child only.
  MeshFileWriter untilA2;
  untilA2.ints = {2, 2};
  NodeRecord a = fullMeshes()[0].nodes[0];
  untilA2.writeNode(a);
  // Node A's last child is the last thing writeNode emits, so its start is found by counting back
  // from the end. Its 19 words are five array counts, three indices, the skeleton index, nine
  // slots and the child count.
  const size_t a2Start = untilA2.ints.size() - 19;  // the last child is a 19-word record
  Loaded partial(cut(a2Start + 3, full.floats.size()));
  ASSERT_EQ(partial.meshes.count, 1);
  ASSERT_EQ(partial.mesh(0).nodeCount, 1);
  EXPECT_EQ(partial.mesh(0).nodes[0].childCount, 1u);
  // The surviving first child still has its own child, so the cut costs only the record it falls
  // in.
  EXPECT_EQ(partial.mesh(0).nodes[0].children[0].childCount, 1u);
}

TEST(MeshReader, DamagedFilesLoadSafely) {
  // The 22-word, 9-float one-triangle file; words of it are overwritten.
  MeshFileWriter base;
  base.writeFile({MeshRecord{{triangle(0)}, {}}});
  ASSERT_EQ(base.ints.size(), 22u);
  const std::vector<uint8_t> triangleFile = base.bytes();
  // Integer words of this file: 0 mesh count, 1 node count, 2 to 6 the position, normal, texture
  // coordinate, influence and index counts, 7 to 9 the indices, 10 the skeleton index, 11 to 19
  // the slots, 20 the child count, 21 the skeleton count. The added 2 skips the header.
  const auto poke = [&](size_t intWord, uint32_t value) {
    std::vector<uint8_t> bytes = triangleFile;
    putWord(bytes, 2 + intWord, value);
    return bytes;
  };
  const auto header = [&](uint32_t intCount, uint32_t floatCount) {
    std::vector<uint8_t> bytes = triangleFile;
    putWord(bytes, 0, intCount);
    putWord(bytes, 1, floatCount);
    return bytes;
  };
  // A skinned triangle and its skeleton; the skeleton's words are poked.
  const auto skinnedFile = [&](size_t skeletonWord, uint32_t value, uint32_t jointIndex) {
    // skeletonWord counts from the start of the skeleton: 0 palette size, 1 root count, 2 the
    // joint's palette index, 3 to 5 its translation, angle and scale parameters, 6 its child
    // count. SIZE_MAX leaves the skeleton as written. jointIndex becomes the first influence of
    // the first vertex.
    NodeRecord n = triangle(0);
    n.jointIndices = {static_cast<int32_t>(jointIndex), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    n.jointWeights = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    n.skeleton = 0;
    MeshFileWriter w;
    w.ints = {1, 1};
    w.writeNode(n);
    w.ints.push_back(1);
    const size_t at = w.ints.size();
    w.writeSkeleton(SkeletonRecord{4, {JointRecord{1, 3, 1, 2, {}}}});
    if (skeletonWord != SIZE_MAX) w.ints[at + skeletonWord] = static_cast<int32_t>(value);
    return w.bytes();
  };
  const auto nested = [&](int levels, bool joints) {
    NodeRecord node = triangle(0);
    JointRecord joint{0, 3, 1, 2, {}};
    // Wraps the tree built so far in a new parent on each pass, giving exactly the requested
    // number of levels, with the first triangle or joint at the bottom.
    for (int i = 1; i < levels; ++i) {
      NodeRecord parent = triangle(static_cast<float>(i));
      parent.children = {node};
      node = parent;
      JointRecord up{0, 3, 1, 2, {joint}};
      joint = up;
    }
    MeshRecord mesh;
    mesh.nodes = {joints ? triangle(0) : node};
    if (joints) mesh.skeletons = {SkeletonRecord{1, {joint}}};
    return fileOf({mesh});
  };
  // The largest positive 32-bit integer overflows 32 bits as soon as it is multiplied by a
  // component count such as 3; the other pattern reads as -1 in a signed integer.
  const uint32_t huge = 0x7fffffff, minusOne = 0xffffffff;

  struct Case {
    const char* what;
    std::function<std::vector<uint8_t>()> bytes;
    // What must survive the damage: the number of meshes, then the nodes and skeletons of mesh 0.
    // Children and joints are not counted here, so a skeleton whose only root joint is refused
    // still counts as 1.
    int32_t meshes, nodes, skeletons;
  };
  const Case cases[] = {
      {"empty file", [] { return std::vector<uint8_t>(); }, 0, 0, 0},
      {"a mesh with no nodes and no skeletons (sound)", [] { return fileOf({MeshRecord{}}); }, 1, 0, 0},
      {"shorter than its header", [&] { return std::vector<uint8_t>(triangleFile.begin(), triangleFile.begin() + 5); },
       0, 0, 0},
      {"header only", [&] { return std::vector<uint8_t>(8, 0); }, 0, 0, 0},
      {"integer count beyond the file", [&] { return header(0xffffffff, 9); }, 1, 0, 0},
      {"float count beyond the file", [&] { return header(22, 0xffffffff); }, 1, 1, 0},
      {"huge mesh count", [&] { return poke(0, huge); }, 1, 1, 0},
      {"negative mesh count", [&] { return poke(0, minusOne); }, 0, 0, 0},
      {"huge node count", [&] { return poke(1, huge); }, 1, 1, 0},
      {"huge position count", [&] { return poke(2, huge); }, 1, 0, 0},
      {"negative position count", [&] { return poke(2, minusOne); }, 1, 0, 0},
      {"normal count that is neither 0 nor the positions'", [&] { return poke(3, 2); }, 1, 0, 0},
      {"texture coordinate count that differs", [&] { return poke(4, 1); }, 1, 0, 0},
      {"huge influence count", [&] { return poke(5, huge); }, 1, 0, 0},
      {"huge index count", [&] { return poke(6, huge); }, 1, 0, 0},
      {"vertex index past the positions", [&] { return poke(7, 3); }, 1, 0, 0},
      {"negative vertex index", [&] { return poke(9, minusOne); }, 1, 0, 0},
      {"skeleton index with no matrix in the float stream", [&] { return poke(10, 0); }, 1, 0, 0},
      {"three-slot value past the table", [&] { return poke(11, 11); }, 1, 0, 0},
      {"negative slot", [&] { return poke(19, minusOne); }, 1, 0, 0},
      {"huge child count", [&] { return poke(20, huge); }, 1, 1, 0},
      {"negative child count", [&] { return poke(20, minusOne); }, 1, 0, 0},
      {"huge skeleton count", [&] { return poke(21, huge); }, 1, 1, 0},
      {"a skinned triangle (sound)", [&] { return skinnedFile(SIZE_MAX, 0, 1); }, 1, 1, 1},
      {"palette larger than the palette uniform", [&] { return skinnedFile(0, 65, 1); }, 1, 1, 0},
      {"negative palette size", [&] { return skinnedFile(0, minusOne, 1); }, 1, 1, 0},
      {"huge root count", [&] { return skinnedFile(1, huge, 1); }, 1, 1, 1},
      {"palette index past the palette", [&] { return skinnedFile(2, 4, 1); }, 1, 1, 1},
      {"unknown joint parameter", [&] { return skinnedFile(3, 99, 1); }, 1, 1, 1},
      {"joint parameter of one component", [&] { return skinnedFile(4, 4, 1); }, 1, 1, 1},
      {"huge joint child count", [&] { return skinnedFile(6, huge, 1); }, 1, 1, 1},
      {"joint influence past the palette uniform", [&] { return skinnedFile(SIZE_MAX, 0, 64); }, 1, 0, 0},
      {"joint influence list ended by 65536 (sound)", [&] { return skinnedFile(SIZE_MAX, 0, 65536); }, 1, 1, 1},
      {"nodes nested deeper than the bound", [&] { return nested(MAX_TREE_DEPTH + 8, false); }, 1, 1, 0},
      {"joints nested deeper than the bound", [&] { return nested(MAX_TREE_DEPTH + 8, true); }, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded loaded(c.bytes());
    expectSound(loaded);
    ASSERT_EQ(loaded.meshes.count, c.meshes);
    // Without a mesh there is no mesh(0) to look at, and each such case in the table is a damaged
    // file.
    if (c.meshes == 0) {
      EXPECT_FALSE(loaded.report.complete);
      continue;
    }
    EXPECT_EQ(loaded.mesh(0).nodeCount, c.nodes);
    EXPECT_EQ(loaded.mesh(0).skeletonCount, static_cast<uint32_t>(c.skeletons));
    // The text of the case decides the expectation: a file that should load whole must have
    // "(sound)" in its description, and a damaged one must not.
    EXPECT_EQ(loaded.report.complete, std::string(c.what).find("(sound)") != std::string::npos);
  }
}

TEST(MeshReader, DeepNestingStopsAtTheBound) {
  NodeRecord node = triangle(0);
  for (int i = 1; i < MAX_TREE_DEPTH + 8; ++i) {
    NodeRecord parent = triangle(static_cast<float>(i));
    parent.children = {node};
    node = parent;
  }
  Loaded loaded(fileOf({MeshRecord{{node}, {}}}));
  EXPECT_FALSE(loaded.report.complete);
  int32_t depth = 1;
  // Follows the first child down, counting the root as 1. The result must equal the bound exactly:
  // expectSound would also accept a reader that stopped too early.
  for (const MeshNode* n = &loaded.mesh(0).nodes[0]; n->childCount > 0; n = &n->children[0]) ++depth;
  EXPECT_EQ(depth, MAX_TREE_DEPTH);
}

// A damaged file draws what it can, and the warning says how much that is.
// Skeletons come after every node, so damage before them leaves the
// skinned nodes undrawable: such a file says that none of it is drawn.
// Floats that are NaN or infinite are damage of their own.
TEST(MeshReader, TheWarningSaysWhatIsDrawn) {
  const std::vector<uint8_t> full = fileOf(fullMeshes());
  const size_t intCount = full[0] | full[1] << 8;  // small files: the low bytes hold the counts
  const auto withFloat = [&](size_t floatIndex, uint32_t bits) {
    std::vector<uint8_t> bytes = full;
    // The float stream follows the two header words and all the integers, so float 0 is file word
    // 2 + intCount.
    putWord(bytes, 2 + intCount + floatIndex, bits);
    return bytes;
  };
  const auto cutTo = [&](size_t bytes) { return std::vector<uint8_t>(full.begin(), full.begin() + bytes); };
  // Mesh 1's node is the last item of both streams.
  const size_t floatCount = full[4] | full[5] << 8;
  // Three positions of three floats; the triangle has no normals in the file, and no skeleton, so
  // no matrix either.
  const size_t lastNodeFloats = 9;
  // Given as bit patterns because putWord writes raw words.
  const uint32_t nan = 0x7FC00000u, infinity = 0x7F800000u;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    // The whole file has 6 triangles: node A, its two children, its grandchild and node B in mesh
    // 0, and one in mesh 1. Damage confined to mesh 1's triangle therefore leaves 5.
    int64_t drawn;
    const char* warning;  // null: the file is whole
  } cases[] = {
      {"whole", full, 6, nullptr},
      {"a NaN position in node A", withFloat(0, nan), 0,
       "meshes.dat holds a number that is not finite (NaN or infinity): none of it is drawn"},
      {"an infinite bind-shape element", withFloat(9 + 9 + 6 + 12, infinity), 0,
       "meshes.dat holds a number that is not finite (NaN or infinity): none of it is drawn"},
      {"a NaN in mesh 1's triangle", withFloat(floatCount - 1, nan), 5,
       "meshes.dat holds a number that is not finite (NaN or infinity): only the 5 triangles read before the "
       "damage are drawn"},
      {"cut inside mesh 1's triangle", cutTo(full.size() - 4 * (lastNodeFloats - 1)), 5,
       "meshes.dat is cut short: only the 5 triangles read before the damage are drawn"},
      // Node A's own 52 floats, its children's 9 each: a cut inside its
      // last child keeps A, but its skeleton comes later in the file.
      {"cut inside node A's last child", cutTo(8 + 4 * intCount + 4 * (52 + 9 + 9 + 3)), 0,
       "meshes.dat is cut short: none of it is drawn"},
      {"one changed integer (mesh 1's skeleton count)", [&] {
         std::vector<uint8_t> bytes = full;
         // The last integer of the file comes after every node, so all 6 triangles are still
         // drawn, yet the file must be reported as damaged.
         putWord(bytes, 2 + intCount - 1, 0x7FFFFFFFu);
         return bytes;
       }(), 6, "meshes.dat is damaged: only the 6 triangles read before the damage are drawn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded loaded(c.bytes);
    EXPECT_EQ(drawableTriangles(loaded.meshes), c.drawn);
    EXPECT_EQ(loaded.report.complete, c.warning == nullptr);
    // A whole file has no damage to describe, so only its count and its complete flag are checked.
    if (!c.warning) continue;
    char line[192];
    describeMeshDamage(loaded.report, drawableTriangles(loaded.meshes), line, sizeof line);
    EXPECT_STREQ(line, c.warning);
  }
}
