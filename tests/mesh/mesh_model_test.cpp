// The copy and release rules of the mesh data model: a MeshNode copy owns
// its arrays but shares its child block and GL names; a Skeleton copy shares
// its joints' child blocks.
#include <gtest/gtest.h>

#include "mesh/mesh.h"

TEST(MeshModel, ReleasingANodeCopyLeavesTheSourceIntact) {
  MeshNode source;
  source.vertexArray = 7;
  source.buffers[0] = 11;
  source.bufferCount = 3;
  for (int i = 0; i < 5; ++i) source.positions.push(Vec3{float(i), 0, 0});
  source.indices.push(4);
  MeshNode* children = new MeshNode[2];
  source.children = children;
  source.childCount = 2;
  {
    DynArray<MeshNode> nodes;
    nodes.push(source);  // a copy in the array's storage
    const MeshNode& copy = nodes[0];
    EXPECT_NE(copy.positions.items, source.positions.items);
    EXPECT_EQ(copy.positions.count, 5);
    EXPECT_EQ(copy.children, children);
    EXPECT_EQ(copy.vertexArray, 7u);
    EXPECT_EQ(copy.buffers[0], 11u);
  }  // the array and its copy are released here
  EXPECT_EQ(source.positions.count, 5);
  EXPECT_FLOAT_EQ(source.positions[4].x, 4.0f);
  EXPECT_EQ(source.indices[0], 4);
  EXPECT_EQ(source.children, children);
  EXPECT_EQ(source.childCount, 2u);
  children[1].positions.push(Vec3{1, 2, 3});  // the block is still alive
  EXPECT_EQ(children[1].positions.count, 1);
  delete[] children;
}

TEST(MeshModel, SkeletonCopySharesJointChildren) {
  Joint child{1, {}, 0, 0, 0, 0, nullptr};
  Skeleton source;
  source.jointCount = 2;
  source.roots.push(Joint{0, {}, 0, 0, 0, 1, &child});
  Skeleton copy(source);
  EXPECT_EQ(copy.jointCount, 2);
  ASSERT_EQ(copy.roots.count, 1);
  EXPECT_NE(copy.roots.items, source.roots.items);
  EXPECT_EQ(copy.roots[0].children, &child);
  // A new mesh is empty: one spare slot in each array, counts zero.
  Mesh mesh;
  EXPECT_EQ(mesh.nodes.count, 0);
  EXPECT_EQ(mesh.nodes.capacity, 1);
  EXPECT_EQ(mesh.skeletons.capacity, 1);
  EXPECT_EQ(mesh.nodeCount, 0);
  EXPECT_EQ(mesh.skeletonCount, 0u);
  MeshNode fresh;
  for (float element : fresh.bindShapeMatrix.m) EXPECT_EQ(element, 0.0f);
}
