// Building one node's geometry for the mesh file: vertices with position,
// texture coordinate and joint, triangles, and smooth normals.
//
// Surfaces are added as grids over (a, b) in [0, 1]²; texture coordinates
// follow a along u and b along v. A grid is turned so that its triangles
// wind counter-clockwise seen from outside (the side `outward` names): when
// the parametrisation faces the other way, a is reversed, for the position
// and for u together. That is the atlas rule for a mirrored face (u' = u0 +
// u1 - u): every textured face is then laid upright as seen from outside,
// which is what the normal map's tangent frame expects.
#pragma once
#include <cmath>
#include <functional>
#include <vector>

#include "tools/mesh_tool/craft_sources.h"
#include "tools/mesh_tool/mesh_file_writer.h"

struct V3 {
  float x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot3(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 cross3(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float len3(V3 a) { return std::sqrt(dot3(a, a)); }
inline V3 unit3(V3 a) {
  const float l = len3(a);
  return l > 0 ? a * (1.0f / l) : V3{1, 0, 0};
}

// A rectangle of texture coordinates: u along a, v along b.
struct UvRect {
  float u0, u1, v0, v1;
  static UvRect of(const AtlasRegion& r) { return {r.u0, r.u1, r.vBottom, r.vTop}; }
  // The part of the rectangle between fractions a0..a1 and b0..b1.
  UvRect sub(float a0, float a1, float b0, float b1) const {
    return {u0 + a0 * (u1 - u0), u0 + a1 * (u1 - u0), v0 + b0 * (v1 - v0), v0 + b1 * (v1 - v0)};
  }
};

struct GridSpec {
  int columns = 8;  // cells along a
  int rows = 8;     // cells along b
  std::function<V3(float a, float b)> position;
  // A point on the outside of the surface near (a, b) is position + outward.
  std::function<V3(float a, float b)> outward;
  UvRect uv{0, 1, 0, 1};
  int joint = -1;         // palette index the grid follows rigidly, or -1
  int smoothingGroup = 0;  // normals are averaged over coincident vertices of one group
};

class PartBuilder {
 public:
  struct Vertex {
    V3 position;
    float u = 0, v = 0;
    int joint = -1;
    int group = 0;
  };

  explicit PartBuilder(bool textured) : textured_(textured) {}

  void addGrid(const GridSpec& spec);
  // Whether addGrid will reverse a for this grid (its parametrisation faces
  // inwards); callers that map one region across several grids use it to
  // reverse u over the whole region.
  static bool reversesA(const GridSpec& spec);
  // A triangle fan closing a loop of points around `centre`, facing
  // `outward`, its texture coordinates projected onto `patch` upright as
  // seen from outside. (A textured face needs texture coordinates that
  // vary over it: the normal map's frame is built from their derivatives.)
  void addCap(const std::vector<V3>& loop, V3 centre, V3 outward, const UvRect& patch, int joint, int group);
  void moveAll(V3 offset);

  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  const std::vector<Vertex>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }

  // The node record: positions, normals (area-weighted over the faces that
  // share a position within a smoothing group), texture coordinates when
  // textured, joint influences when any vertex follows a joint, triangles.
  NodeRecord record(const NodeSlots& slots) const;

 private:
  bool textured_;
  std::vector<Vertex> vertices_;
  std::vector<int> indices_;
};
