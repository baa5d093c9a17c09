// Grids, caps and smooth normals of one node.
#include "tools/mesh_tool/part_builder.h"

#include <map>
#include <tuple>

// Takes central differences along a and b and compares their cross product with outward; that
// product is also the facing of the triangles addGrid makes. For position (a, b, 0) and outward
// (0, 0, -1) the product points to +z, the dot product is negative and the result is true. Only
// the middle is sampled, so the surface must face one way throughout.
bool PartBuilder::reversesA(const GridSpec& g) {
  // Which way the parametrisation faces, judged at the middle of the grid.
  const float e = 1e-3f;
  const V3 da = g.position(0.5f + e, 0.5f) - g.position(0.5f - e, 0.5f);
  const V3 db = g.position(0.5f, 0.5f + e) - g.position(0.5f, 0.5f - e);
  return dot3(cross3(da, db), g.outward(0.5f, 0.5f)) < 0;
}

void PartBuilder::addGrid(const GridSpec& g) {
  const bool reversed = reversesA(g);

  // Indices count from the vertices already present, so several grids and caps can share one node.
  const int first = vertexCount();
  for (int j = 0; j <= g.rows; ++j) {
    for (int i = 0; i <= g.columns; ++i) {
      // Columns and rows must be at least 1, as 0 would divide by zero here.
      const float a = static_cast<float>(i) / g.columns, b = static_cast<float>(j) / g.rows;
      Vertex v;
      // Only the position is mirrored. Column 0 then takes the point at a = 1 but still gets u0,
      // which flips the winding without touching the index order below.
      v.position = g.position(reversed ? 1.0f - a : a, b);
      v.u = g.uv.u0 + a * (g.uv.u1 - g.uv.u0);
      v.v = g.uv.v0 + b * (g.uv.v1 - g.uv.v0);
      v.joint = g.joint;
      v.group = g.smoothingGroup;
      vertices_.push_back(v);
    }
  }
  const int stride = g.columns + 1;
  for (int j = 0; j < g.rows; ++j) {
    for (int i = 0; i < g.columns; ++i) {
      // With 2 columns and first = 0 the stride is 3, so the first cell has corners 0, 1, 4, 3 and
      // gives triangles 0 1 4 and 0 4 3.
      const int p = first + j * stride + i;
      const int q = p + 1, r = p + stride + 1, s = p + stride;
      indices_.insert(indices_.end(), {p, q, r, p, r, s});
    }
  }
}

void PartBuilder::addCap(const std::vector<V3>& loop, V3 centre, V3 outward, const UvRect& patch, int joint,
                         int group) {
  // A frame in the cap's plane, right-handed with the outward normal, so
  // that u runs to the right and v up when the cap is seen from outside.
  const V3 n = unit3(outward);
  // The helper must not be near parallel to n, or their cross product would shrink towards zero;
  // hence x takes over when n is close to the y axis.
  const V3 helper = std::fabs(n.y) < 0.9f ? V3{0, 1, 0} : V3{1, 0, 0};
  const V3 right = unit3(cross3(helper, n)), up = cross3(n, right);
  // One extent serves both axes, so the patch keeps the cap's proportions: a loop reaching 2
  // sideways and 1 upwards spans a from 0 to 1 but b only from 0.25 to 0.75. The small start value
  // keeps the division in vertexAt away from zero.
  float extent = 1e-6f;
  for (const V3& p : loop) {
    extent = std::fmax(extent, std::fmax(std::fabs(dot3(p - centre, right)), std::fabs(dot3(p - centre, up))));
  }
  const auto vertexAt = [&](V3 p) {
    const float a = 0.5f + 0.5f * dot3(p - centre, right) / extent, b = 0.5f + 0.5f * dot3(p - centre, up) / extent;
    return Vertex{p, patch.u0 + a * (patch.u1 - patch.u0), patch.v0 + b * (patch.v1 - patch.v0), joint, group};
  };
  const int middle = vertexCount();
  vertices_.push_back(vertexAt(centre));
  const int first = vertexCount();
  for (const V3& p : loop) vertices_.push_back(vertexAt(p));
  const int count = static_cast<int>(loop.size());
  for (int k = 0; k < count; ++k) {
    // The modulo joins the last point to the first, so the loop need not repeat its first point.
    int a = first + k, b = first + (k + 1) % count;
    const V3 face = cross3(vertices_[a].position - centre, vertices_[b].position - centre);
    // Each triangle is turned on its own, so the loop may run either way round.
    if (dot3(face, outward) < 0) std::swap(a, b);
    indices_.insert(indices_.end(), {middle, a, b});
  }
}

// Moves only what has been added so far; grids and caps added later stay where their own positions
// put them.
void PartBuilder::moveAll(V3 offset) {
  for (Vertex& v : vertices_) v.position = v.position + offset;
}

NodeRecord PartBuilder::record(const NodeSlots& slots) const {
  // Area-weighted face normals summed per (group, welded position).
  using Key = std::tuple<int, long, long, long>;
  // Positions are rounded to steps of 1/10000 before comparing, so 0.50001 and 0.50004 both give
  // 5000 and share a normal. The group is part of the key, which keeps an edge sharp where two
  // groups meet.
  const auto keyOf = [](const Vertex& v) {
    const float q = 1e4f;
    return Key{v.group, std::lround(v.position.x * q), std::lround(v.position.y * q), std::lround(v.position.z * q)};
  };
  std::map<Key, V3> sums;
  for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
    const V3 a = vertices_[indices_[t]].position, b = vertices_[indices_[t + 1]].position,
             c = vertices_[indices_[t + 2]].position;
    // Left unnormalised on purpose: its length is twice the triangle's area, which is what gives
    // larger faces more weight.
    const V3 face = cross3(b - a, c - a);
    for (int k = 0; k < 3; ++k) {
      V3& sum = sums[keyOf(vertices_[indices_[t + k]])];
      sum = sum + face;
    }
  }
  NodeRecord node;
  bool skinned = false;
  // One vertex with a joint is enough to give the whole node influences, since the joint arrays
  // must cover every vertex or be empty.
  for (const Vertex& v : vertices_) skinned = skinned || v.joint >= 0;
  for (const Vertex& v : vertices_) {
    // A vertex whose sum is zero, for instance one used by no triangle, gets the normal (1, 0, 0)
    // from unit3.
    const V3 n = unit3(sums[keyOf(v)]);
    node.positions.insert(node.positions.end(), {v.position.x, v.position.y, v.position.z});
    node.normals.insert(node.normals.end(), {n.x, n.y, n.z});
    if (textured_) node.texCoords.insert(node.texCoords.end(), {v.u, v.v});
    if (skinned) {
      // A vertex on joint 3 gets indices 3, 65536, 0, 0 and weights 1, 0, 0, 0; one without a
      // joint gets FILE_NO_INDEX first and all weights 0.
      node.jointIndices.insert(node.jointIndices.end(), {v.joint < 0 ? FILE_NO_INDEX : v.joint, FILE_NO_INDEX, 0, 0});
      node.jointWeights.insert(node.jointWeights.end(), {v.joint < 0 ? 0.0f : 1.0f, 0, 0, 0});
    }
  }
  node.indices = indices_;
  node.slots = slots;
  return node;
}
