// The mesh file reader. Items are consumed in file order from the integer
// (I) and float (F) streams; see mesh_reader.h for what is checked.
#include "mesh/mesh_reader.h"

#include "core/heap.h"
#include "mesh/matrix.h"

namespace {

// The smallest records, in integer words: a node without geometry (the five
// counts, the skeleton index, nine slots and the child count) and a joint
// without children.
constexpr uint32_t kMinNodeInts = 16;
// The palette index, three parameter ids and the child count.
constexpr uint32_t kMinJointInts = 5;

// Returns false so that a check can report and leave in one statement. Nothing clears `stopped`
// during a read: it ends the mesh loop and makes the report incomplete.
bool fail(MeshStreams& s) {
  s.stopped = true;
  return false;
}

bool takeInt(MeshStreams& s, int32_t& out) { return s.ints.take(out) || fail(s); }

// Every float of the file is geometry, a weight or a matrix element: a NaN
// or an infinity would reach the G-buffer and spread through the temporal
// passes, so it is damage.
bool takeFloat(MeshStreams& s, float& out) {
  if (!s.floats.take(out)) return fail(s);
  uint32_t bits = 0;
  copyBytes(&bits, &out, 4);
  if ((bits & 0x7F800000u) == 0x7F800000u) {  // exponent all ones: NaN or infinity
    s.nonFinite = true;
    return fail(s);
  }
  return true;
}

// A count that must be non-negative and whose items need `perItem` more
// words of a stream that has `remaining` left.
bool takeCount(MeshStreams& s, int32_t& count, uint32_t remaining, uint32_t perItem) {
  if (!takeInt(s, count)) return false;
  if (count < 0) return fail(s);
  // The product is formed in 64 bits: 1,500,000,000 items of 3 words would wrap to 205,032,704 in
  // 32 bits and could pass. With perItem 0 only the sign is checked.
  if (static_cast<uint64_t>(count) * perItem > remaining) return fail(s);
  return true;
}

// A failure leaves the vectors read so far in `out`; readNode then drops the node that holds them.
bool takeVec3s(MeshStreams& s, int32_t count, DynArray<Vec3>& out) {
  out.reserve(count + 1);
  for (int32_t i = 0; i < count; ++i) {
    Vec3 v;
    if (!takeFloat(s, v.x) || !takeFloat(s, v.y) || !takeFloat(s, v.z)) return false;
    out.push(v);
  }
  return true;
}

// A slot of a value `width` wide must lie inside the table's values.
bool validSlot(const MeshStreams& s, int32_t slot, int32_t width) {
  // With 10 values, a slot of width 3 may start at 7 (7 + 3 = 10) but not at 8. The sum is 64-bit
  // so that a slot near the int32 limit cannot wrap.
  return slot >= 0 && static_cast<int64_t>(slot) + width <= s.params->values.count;
}

// The vertex shader reads palette entries up to the first index 65536 or
// weight 0; each entry it reads must exist in its 64-matrix palette.
bool validInfluences(const IVec4& joints, const Vec4& weights) {
  const int32_t index[4] = {joints.x, joints.y, joints.z, joints.w};
  const float weight[4] = {weights.x, weights.y, weights.z, weights.w};
  for (int i = 0; i < 4; ++i) {
    // The stop test comes before the range test, so the entries after a stop may hold anything.
    // The range is the fixed palette limit because the skeletons, with their own joint counts, are
    // read after the nodes.
    if (index[i] == NoIndex || weight[i] == 0.0f) return true;
    if (index[i] < 0 || index[i] >= MAX_PALETTE_SIZE) return false;
  }
  return true;
}

// The lists come in a fixed order, each led by its count in the integer stream. Skipping or
// reordering one would shift every later item of both streams.
bool readGeometry(MeshNode& node, MeshStreams& s) {
  int32_t positions = 0;
  if (!takeCount(s, positions, s.floats.remaining(), 3) || !takeVec3s(s, positions, node.positions)) return false;

  int32_t normals = 0;
  if (!takeCount(s, normals, s.floats.remaining(), 3)) return false;
  // Per-vertex lists run parallel to the positions: either absent (0) or exactly as long.
  if (normals != 0 && normals != positions) return fail(s);
  if (!takeVec3s(s, normals, node.normals)) return false;

  int32_t texCoords = 0;
  if (!takeCount(s, texCoords, s.floats.remaining(), 2)) return false;
  if (texCoords != 0 && texCoords != positions) return fail(s);
  node.texCoords.reserve(texCoords + 1);
  for (int32_t i = 0; i < texCoords; ++i) {
    Vec2 t;
    if (!takeFloat(s, t.x) || !takeFloat(s, t.y)) return false;
    node.texCoords.push(t);
  }

  int32_t influences = 0;
  if (!takeCount(s, influences, s.ints.remaining(), 4)) return false;
  if (influences != 0 && influences != positions) return fail(s);
  // takeCount covered the joint indices in the integer stream; the four weights per vertex come
  // from the float stream and need their own check.
  if (static_cast<uint64_t>(influences) * 4 > s.floats.remaining()) return fail(s);
  node.jointIndices.reserve(influences + 1);
  node.jointWeights.reserve(influences + 1);
  for (int32_t i = 0; i < influences; ++i) {
    IVec4 j;
    Vec4 w;
    if (!takeInt(s, j.x) || !takeInt(s, j.y) || !takeInt(s, j.z) || !takeInt(s, j.w)) return false;
    if (!takeFloat(s, w.x) || !takeFloat(s, w.y) || !takeFloat(s, w.z) || !takeFloat(s, w.w)) return false;
    if (!validInfluences(j, w)) return fail(s);
    node.jointIndices.push(j);
    node.jointWeights.push(w);
  }

  int32_t indices = 0;
  if (!takeCount(s, indices, s.ints.remaining(), 1)) return false;
  node.indices.reserve(indices + 1);
  for (int32_t i = 0; i < indices; ++i) {
    int32_t index = 0;
    if (!takeInt(s, index)) return false;
    // Later code indexes the vertex arrays with these values unchecked, as generateNormals does.
    // Without positions, any index fails here.
    if (index < 0 || index >= positions) return fail(s);
    node.indices.push(index);
  }
  return true;
}

// The skeleton index is stored without a range check, since the skeletons follow the nodes in the
// file; Mesh::skeletonOf checks it on use.
bool readSettings(MeshNode& node, MeshStreams& s) {
  if (!takeInt(s, node.skeletonIndex)) return false;
  // The 16 matrix floats are in the file only for a node with a skeleton. Reading them for other
  // nodes would misalign the float stream.
  if (node.skeletonIndex != NoIndex) {
    for (float& element : node.bindShapeMatrix.m) {
      if (!takeFloat(s, element)) return false;
    }
  }
  struct SlotField {
    int32_t MeshNode::*field;
    int32_t width;
  };
  // The row order is the file order of the slots, and `width` is how many consecutive values each
  // one covers.
  static const SlotField kSlots[9] = {
      {&MeshNode::translationSlot, 3}, {&MeshNode::rotationSlot, 3},  {&MeshNode::scaleSlot, 3},
      {&MeshNode::metallicSlot, 1},    {&MeshNode::roughnessSlot, 1}, {&MeshNode::baseColorSlot, 3},
      {&MeshNode::emissionSlot, 3},    {&MeshNode::textureLayerSlot, 1}, {&MeshNode::materialModeSlot, 1},
  };
  for (const SlotField& slot : kSlots) {
    if (!takeInt(s, node.*slot.field)) return false;
    if (!validSlot(s, node.*slot.field, slot.width)) return fail(s);
  }
  return true;
}

// A parameter whose first three initial values a joint takes as its rest
// translation, angles or scale, and whose three slots it animates with.
const ParamDescriptor* jointParameter(const MeshStreams& s, int32_t id) {
  const DynArray<ParamDescriptor>& descriptors = s.params->descriptors;
  if (id < 0 || id >= descriptors.count) return nullptr;
  const ParamDescriptor& p = descriptors[id];
  // Both conditions matter: firstThree reads three initial values now, and the pose code later
  // reads three table values from firstSlot without a check.
  if (p.initialValues.count < 3 || !validSlot(s, p.firstSlot, 3)) return nullptr;
  return &p;
}

Vec3 firstThree(const ParamDescriptor& p) {
  return vec3(p.initialValues[0], p.initialValues[1], p.initialValues[2]);
}

// Children announced in the file, capped at what the rest of the integer
// stream can hold (the rest are missing and end the read anyway).
uint32_t childBlockSize(int32_t announced, const MeshStreams& s, uint32_t minInts) {
  // Every child needs at least minInts words, so a damaged count cannot force a huge allocation.
  // With 40 words left and 16 per node, at most 2 nodes are allocated, whatever the file
  // announces.
  const uint32_t fits = s.ints.remaining() / minInts;
  return static_cast<uint32_t>(announced) < fits ? static_cast<uint32_t>(announced) : fits;
}

}  // namespace

// Past the end it returns false and moves nothing, so consumed() counts only words really
// delivered.
bool WordCursor::take(int32_t& out) {
  if (next_ >= count_) return false;
  // Copied bytewise because the file buffer need not be aligned for the type; the words must
  // already be in the machine's byte order.
  copyBytes(&out, words_ + 4 * static_cast<size_t>(next_), 4);
  ++next_;
  return true;
}

// Takes the four bytes as a float's bit pattern, with no conversion from an integer.
bool WordCursor::take(float& out) {
  if (next_ >= count_) return false;
  copyBytes(&out, words_ + 4 * static_cast<size_t>(next_), 4);
  ++next_;
  return true;
}

// Reads a node and, recursively, its children. Dropped means its own record is unusable; Cut means
// the node is good but some descendants are lost; Kept means everything was read. Dropped is
// returned only before the GL objects and child block are made, so the caller can discard the node
// without losing either.
ReadResult readNode(MeshNode& node, MeshStreams& s, int32_t depth) {
  if (!readGeometry(node, s) || !readSettings(node, s)) return ReadResult::Dropped;
  int32_t announced = 0;
  if (!takeInt(s, announced) || announced < 0) {
    fail(s);
    return ReadResult::Dropped;
  }
  // Runs once the node's own data is fully read and checked, and before its children, so parents
  // get their objects first.
  s.makeObjects(node);
  if (announced == 0) return ReadResult::Kept;
  // Bounds the recursion. The node itself stays, without children, and the read stops because the
  // children's words were not consumed.
  if (depth + 1 >= MAX_TREE_DEPTH) {
    fail(s);
    return ReadResult::Cut;
  }
  const uint32_t block = childBlockSize(announced, s, kMinNodeInts);
  node.children = block > 0 ? new MeshNode[block] : nullptr;
  uint32_t kept = 0;
  ReadResult last = ReadResult::Kept;
  // A cut child still counts as kept, but it ends the loop, since the streams are no longer at the
  // start of a sibling.
  while (kept < block && last == ReadResult::Kept) {
    last = readNode(node.children[kept], s, depth + 1);
    if (last != ReadResult::Dropped) ++kept;
  }
  // Counts only the usable children; the block may be longer, and its tail must not be visited.
  node.childCount = kept;
  if (kept < static_cast<uint32_t>(announced) || last != ReadResult::Kept) {
    fail(s);
    return ReadResult::Cut;
  }
  return ReadResult::Kept;
}

// Works like readNode, but carries the parent's rest world matrix down so that each joint can
// derive its inverse bind matrix.
ReadResult readJoint(Joint& joint, MeshStreams& s, Mat4 parentWorld, int32_t paletteSize, int32_t depth) {
  int32_t ids[3] = {};
  if (!takeInt(s, joint.paletteIndex) || !takeInt(s, ids[0]) || !takeInt(s, ids[1]) || !takeInt(s, ids[2])) {
    return ReadResult::Dropped;
  }
  const ParamDescriptor* t = jointParameter(s, ids[0]);
  const ParamDescriptor* r = jointParameter(s, ids[1]);
  const ParamDescriptor* sc = jointParameter(s, ids[2]);
  // buildPosePalette writes at paletteIndex without a check, so the index must lie below the
  // skeleton's joint count.
  if (joint.paletteIndex < 0 || joint.paletteIndex >= paletteSize || !t || !r || !sc) {
    fail(s);
    return ReadResult::Dropped;
  }
  joint.translationSlot = t->firstSlot;
  joint.rotationSlot = r->firstSlot;
  joint.scaleSlot = sc->firstSlot;
  // The rest pose uses the parameters' initial values; evaluateJoint later repeats the same
  // product with the current ones.
  const Mat4 world = multiplyMatrices(parentWorld, localTransform(firstThree(*t), firstThree(*r), firstThree(*sc)));

  int32_t announced = 0;
  if (!takeInt(s, announced) || announced < 0) {
    fail(s);
    return ReadResult::Dropped;
  }
  ReadResult result = ReadResult::Kept;
  if (announced > 0 && depth + 1 >= MAX_TREE_DEPTH) {
    fail(s);
    // No early return here: a joint that loses its children is still kept and needs the inverse
    // bind matrix set below.
    result = ReadResult::Cut;
  } else if (announced > 0) {
    const uint32_t block = childBlockSize(announced, s, kMinJointInts);
    // The parentheses zero the block. Joint's counts and pointers have no default initializers, so
    // a child without children relies on this for its childCount and null pointer.
    joint.children = block > 0 ? new Joint[block]() : nullptr;
    uint32_t kept = 0;
    ReadResult last = ReadResult::Kept;
    while (kept < block && last == ReadResult::Kept) {
      last = readJoint(joint.children[kept], s, world, paletteSize, depth + 1);
      if (last != ReadResult::Dropped) ++kept;
    }
    joint.childCount = kept;
    if (kept < static_cast<uint32_t>(announced) || last != ReadResult::Kept) {
      fail(s);
      result = ReadResult::Cut;
    }
  }
  // In the rest pose, world times this inverse gives the identity (unless the determinant is near
  // zero), so skinning then leaves vertices in place.
  joint.inverseBindMatrix = invertMatrix(world);
  return result;
}

// Dropped is returned only while the two counts are read. After that the skeleton is kept with the
// roots it has, and any loss is reported as Cut.
ReadResult readSkeleton(Skeleton& skeleton, MeshStreams& s) {
  int32_t roots = 0;
  if (!takeInt(s, skeleton.jointCount)) return ReadResult::Dropped;
  if (skeleton.jointCount < 0 || skeleton.jointCount > MAX_PALETTE_SIZE ||
      !takeCount(s, roots, s.ints.remaining(), 0)) {
    fail(s);
    return ReadResult::Dropped;
  }
  for (int32_t i = 0; i < roots; ++i) {
    Joint joint{};
    const ReadResult result = readJoint(joint, s, identityMatrix(1.0f), skeleton.jointCount, 0);
    // The pushed copy takes over the child block pointer, so the block must not be freed with the
    // local joint.
    if (result != ReadResult::Dropped) skeleton.roots.push(joint);
    if (result != ReadResult::Kept) return ReadResult::Cut;
  }
  return ReadResult::Kept;
}

// Nodes come first, then skeletons. Once the node count is read the mesh is never dropped, even if
// no node survives.
ReadResult readMesh(Mesh& mesh, MeshStreams& s) {
  int32_t nodes = 0;
  // Nodes and skeletons are appended one by one, so their counts need no
  // cap: a count the streams cannot hold ends in a cut after the last one.
  if (!takeCount(s, nodes, s.ints.remaining(), 0)) return ReadResult::Dropped;
  ReadResult result = ReadResult::Kept;
  for (int32_t i = 0; i < nodes && result == ReadResult::Kept; ++i) {
    MeshNode node;
    const ReadResult nodeResult = readNode(node, s, 0);
    if (nodeResult != ReadResult::Dropped) mesh.nodes.push(node);
    if (nodeResult != ReadResult::Kept) result = ReadResult::Cut;
  }
  mesh.nodeCount = mesh.nodes.count;
  // After a cut the streams are not at the skeleton count, so the mesh keeps its nodes and has no
  // skeletons.
  if (result != ReadResult::Kept) return result;

  int32_t skeletons = 0;
  if (!takeCount(s, skeletons, s.ints.remaining(), 0)) return ReadResult::Cut;
  for (int32_t i = 0; i < skeletons && result == ReadResult::Kept; ++i) {
    Skeleton skeleton;
    const ReadResult skeletonResult = readSkeleton(skeleton, s);
    if (skeletonResult != ReadResult::Dropped) mesh.skeletons.push(skeleton);
    if (skeletonResult != ReadResult::Kept) result = ReadResult::Cut;
  }
  mesh.skeletonCount = static_cast<uint32_t>(mesh.skeletons.count);
  return result;
}

namespace {
int64_t treeTriangles(const MeshNode& node) {
  int64_t total = node.indices.count / 3;
  for (uint32_t i = 0; i < node.childCount; ++i) total += treeTriangles(node.children[i]);
  return total;
}
}  // namespace

int64_t drawableTriangles(const DynArray<Mesh*>& meshes) {
  int64_t total = 0;
  for (int32_t m = 0; m < meshes.count; ++m) {
    const Mesh& mesh = *meshes.items[m];
    for (int32_t i = 0; i < mesh.nodes.count; ++i) {
      const MeshNode& node = mesh.nodes.items[i];
      if (node.skeletonIndex != NoIndex && !mesh.skeletonOf(node)) continue;
      total += treeTriangles(node);
    }
  }
  return total;
}

MeshFileReport readMeshFile(const uint8_t* bytes, size_t size, const ParamTable& params,
                            NodeObjectMaker makeObjects, DynArray<Mesh*>& meshes) {
  MeshFileReport report{};
  if (!bytes || size < 8) return report;
  uint32_t intCount = 0, floatCount = 0;
  copyBytes(&intCount, bytes, 4);
  copyBytes(&floatCount, bytes + 4, 4);

  // Each stream is what the header announces, or what the file still holds.
  const uint64_t wordsInFile = (static_cast<uint64_t>(size) - 8) / 4;
  const uint64_t intWords = intCount < wordsInFile ? intCount : wordsInFile;
  const uint64_t floatWordsLeft = wordsInFile - intWords;
  const uint64_t floatWords = floatCount < floatWordsLeft ? floatCount : floatWordsLeft;
  const bool headerHeld = intWords == intCount && floatWords == floatCount;

  MeshStreams s;
  s.ints = WordCursor(bytes + 8, static_cast<uint32_t>(intWords));
  s.floats = WordCursor(bytes + 8 + 4 * static_cast<size_t>(intWords), static_cast<uint32_t>(floatWords));
  s.params = &params;
  s.makeObjects = makeObjects;
  s.stopped = false;
  s.nonFinite = false;

  int32_t meshCount = 0;
  if (takeInt(s, meshCount) && meshCount < 0) fail(s);
  for (int32_t i = 0; i < meshCount && !s.stopped; ++i) {
    Mesh* mesh = new Mesh();
    const ReadResult result = readMesh(*mesh, s);
    if (result == ReadResult::Dropped) {
      delete mesh;
      break;
    }
    meshes.push(mesh);
    ++report.meshesAdded;
    if (result != ReadResult::Kept) break;
  }
  report.complete = !s.stopped && headerHeld;
  report.nonFinite = s.nonFinite;
  report.cutShort = !headerHeld;
  report.intsRead = s.ints.consumed();
  report.floatsRead = s.floats.consumed();
  return report;
}
