// The mesh file reader: turns the bytes of a mesh file (two u32 counts, an
// i32 stream and an f32 stream) into Mesh objects. It does no file or GL
// work itself: the caller hands it the bytes and the function that creates
// a node's GPU objects once the node's geometry is read.
//
// The file is outside input, so the reader stays inside both streams, never
// allocates for a count that the rest of its stream cannot hold, bounds the
// depth of node and joint trees, and checks what would otherwise send a
// later read or draw out of bounds: counts that must match (normals, texture
// coordinates and influences against positions), vertex indices, the joint
// indices the vertex shader will read, palette indices (and a palette of at
// most MAX_PALETTE_SIZE), parameter ids and slots, and that every float is
// finite. Reading stops at the first item that is missing or damaged; every
// item read completely before it is kept (a node or joint keeps the children
// that were complete), so a truncated file loads what is complete.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/dyn_array.h"
#include "mesh/mesh.h"
#include "core/param_table.h"

// The mesh program's palette uniform holds 64 matrices.
constexpr int32_t MAX_PALETTE_SIZE = 64;
// Deeper node or joint trees are damage, not content.
constexpr int32_t MAX_TREE_DEPTH = 32;

// Called once per node, children included, after its own record is read.
typedef void (*NodeObjectMaker)(MeshNode& node);

// A cursor over one stream of little-endian 32-bit words.
class WordCursor {
 public:
  WordCursor() = default;
  WordCursor(const uint8_t* words, uint32_t count) : words_(words), count_(count) {}
  bool take(int32_t& out);
  bool take(float& out);
  uint32_t remaining() const { return count_ - next_; }
  uint32_t consumed() const { return next_; }

 private:
  const uint8_t* words_ = nullptr;
  uint32_t count_ = 0;
  uint32_t next_ = 0;
};

// Everything the recursive readers share.
struct MeshStreams {
  WordCursor ints;
  WordCursor floats;
  const ParamTable* params;
  NodeObjectMaker makeObjects;
  bool stopped;    // an item was missing or damaged: nothing more is read
  bool nonFinite;  // the damage was a float that is NaN or infinite
};

// Kept: the item and all of its parts were read; Cut: the item is usable but
// some of its later parts (children, nodes, skeletons) were not; Dropped:
// the item's own record was missing or damaged and it must not be kept.
enum class ReadResult { Kept, Cut, Dropped };

ReadResult readMesh(Mesh& mesh, MeshStreams& streams);
ReadResult readNode(MeshNode& node, MeshStreams& streams, int32_t depth);
ReadResult readSkeleton(Skeleton& skeleton, MeshStreams& streams);
ReadResult readJoint(Joint& joint, MeshStreams& streams, Mat4 parentWorld, int32_t paletteSize, int32_t depth);

struct MeshFileReport {
  int32_t meshesAdded;
  bool complete;   // every announced item was read and nothing was damaged
  bool cutShort;   // the file holds less than its header announces
  bool nonFinite;  // reading stopped at a NaN or infinite float
  uint32_t intsRead;
  uint32_t floatsRead;
};

// The triangles the geometry pass can draw: those of every node tree whose
// node is unskinned or names a skeleton its mesh has (a skinned node whose
// skeleton was never read is skipped).
int64_t drawableTriangles(const DynArray<Mesh*>& meshes);

// Appends every mesh read from the file image to `meshes`. Joint parameter
// ids are resolved against `params` (and node slots checked against it).
MeshFileReport readMeshFile(const uint8_t* bytes, size_t size, const ParamTable& params,
                            NodeObjectMaker makeObjects, DynArray<Mesh*>& meshes);
