// Generated normals, node transforms from the animated values and the pose
// palette of a skeleton.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mesh/matrix.h"
#include "mesh/mesh_processing.h"
#include "tests/mesh/mesh_test_support.h"

namespace {

DynArray<Vec3> vec3s(const std::vector<Vec3>& list) {
  DynArray<Vec3> out;
  for (const Vec3& v : list) out.push(v);
  return out;
}

DynArray<int32_t> ints(const std::vector<int32_t>& list) {
  DynArray<int32_t> out;
  for (int32_t v : list) out.push(v);
  return out;
}

}  // namespace

TEST(GenerateNormals, FaceSumsDegenerateAndUnusedVertices) {
  const float h = 0.70710677f;
  struct Case {
    const char* what;
    std::vector<Vec3> positions;
    std::vector<int32_t> indices;
    std::vector<Vec3> expected;
  };
  const Case cases[] = {
      {"one triangle: its face normal everywhere",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {0, 1, 2},
       {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
      {"zero-area triangle adds (1, 0, 0); a vertex no triangle uses gets (1, 0, 0)",
       {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {5, 5, 5}},
       {0, 1, 2},
       {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}}},
      {"unit contributions whatever the area: a big and a small face at a fold",
       {{0, 0, 0}, {0, 1, 0}, {10, 0, 0}, {0, 0, 0.1f}},
       {0, 2, 1, 0, 1, 3},
       {{h, 0, h}, {h, 0, h}, {0, 0, 1}, {1, 0, 0}}},
      {"an incomplete last triangle is ignored",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {0, 1, 2, 2, 1},
       {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
  };
  for (const Case& c : cases) {
    DynArray<Vec3> normals;
    generateNormals(vec3s(c.positions), ints(c.indices), normals);
    ASSERT_EQ(normals.count, static_cast<int32_t>(c.expected.size())) << c.what;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const Vec3 n = normals[static_cast<int32_t>(i)];
      EXPECT_NEAR(n.x, c.expected[i].x, 1e-6f) << c.what << ", vertex " << i;
      EXPECT_NEAR(n.y, c.expected[i].y, 1e-6f) << c.what << ", vertex " << i;
      EXPECT_NEAR(n.z, c.expected[i].z, 1e-6f) << c.what << ", vertex " << i;
    }
  }
}

TEST(NodeTransform, ReadsTheSlotsAtTheMomentOfTheCall) {
  float values[12] = {0, 1, 2, 3, 0, 0, 0, 2, 2, 2, 0, 0};
  MeshNode node;
  node.translationSlot = 1;
  node.rotationSlot = 4;
  node.scaleSlot = 7;
  expectMatrixNear(nodeLocalTransform(node, values), localTransform(vec3(1, 2, 3), vec3(0, 0, 0), vec3(2, 2, 2)), 0.0f);
  values[6] = 90.0f;
  expectMatrixNear(nodeLocalTransform(node, values), localTransform(vec3(1, 2, 3), vec3(0, 0, 90), vec3(2, 2, 2)),
                   0.0f);
}

// A root joint at palette entry 1 with one child at entry 3, in a palette of
// five: entries 0, 2 and 4 belong to no joint.
class PosePalette : public ::testing::Test {
 protected:
  void SetUp() override {
    // Parameters 0..5: root translation, angles, scale; child translation,
    // angles, scale.
    fillParams(params, {{1, 0, 0}, {0, 0, 30}, {1, 1, 1}, {2, 0, 0}, {0, 45, 0}, {1, 1, 1}});
    for (int32_t p = 0; p < 6; ++p) slot[p] = params.descriptor(p).firstSlot;
    child = Joint{3, {}, slot[3], slot[4], slot[5], 0, nullptr};
    root = Joint{1, {}, slot[0], slot[1], slot[2], 1, &child};
    const Mat4 rootRest = localTransform(vec3(1, 0, 0), vec3(0, 0, 30), vec3(1, 1, 1));
    const Mat4 childRest = multiplyMatrices(rootRest, localTransform(vec3(2, 0, 0), vec3(0, 45, 0), vec3(1, 1, 1)));
    root.inverseBindMatrix = invertMatrix(rootRest);
    child.inverseBindMatrix = invertMatrix(childRest);
    skeleton.jointCount = 5;
    skeleton.roots.push(root);
  }

  ParamTable params;
  int32_t slot[6];
  Joint root, child;
  Skeleton skeleton;
};

TEST_F(PosePalette, InitialValuesGiveIdentityAndUnnamedEntriesStayZero) {
  DynArray<Mat4> palette = buildPosePalette(skeleton, params.values.items);
  ASSERT_EQ(palette.count, 5);
  expectMatrixNear(palette[1], identityMatrix(1.0f), 1e-6f, "root");
  expectMatrixNear(palette[3], identityMatrix(1.0f), 1e-6f, "child");
  for (int32_t unnamed : {0, 2, 4}) expectMatrixNear(palette[unnamed], Mat4{}, 0.0f, "unnamed entry");
}

TEST_F(PosePalette, ReusedStorageIsRebuiltWithoutStaleEntries) {
  // A palette last used by a larger skeleton, full of another pose.
  DynArray<Mat4> palette(9);
  for (int32_t i = 0; i < palette.count; ++i) palette[i] = identityMatrix(7.0f);
  const Mat4* storage = palette.items;
  buildPosePalette(skeleton, params.values.items, palette);
  EXPECT_EQ(palette.items, storage) << "no new storage for a smaller skeleton";
  ASSERT_EQ(palette.count, 5);
  expectMatrixNear(palette[1], identityMatrix(1.0f), 1e-6f, "root");
  expectMatrixNear(palette[3], identityMatrix(1.0f), 1e-6f, "child");
  for (int32_t unnamed : {0, 2, 4}) expectMatrixNear(palette[unnamed], Mat4{}, 0.0f, "unnamed entry");
  // Built again in the same storage, the same pose.
  buildPosePalette(skeleton, params.values.items, palette);
  EXPECT_EQ(palette.items, storage);
  expectMatrixNear(palette[3], identityMatrix(1.0f), 1e-6f, "child, second build");
}

TEST_F(PosePalette, ChildrenFollowTheirParentsTurn) {
  // Turning the root by 60 more degrees about z turns the whole arm about
  // the root's pivot; the child's own angle is unchanged, so both skinning
  // matrices are the same turn, and the pivot itself stays put.
  params.value(slot[1] + 2) = 90.0f;
  DynArray<Mat4> palette = buildPosePalette(skeleton, params.values.items);
  const Mat4 turn = multiplyMatrices(translateMatrix(identityMatrix(1.0f), vec3(1, 0, 0)),
                                     multiplyMatrices(rotateMatrix(identityMatrix(1.0f), 60.0f, vec3(0, 0, 1)),
                                                      translateMatrix(identityMatrix(1.0f), vec3(-1, 0, 0))));
  expectMatrixNear(palette[1], turn, 1e-5f, "root");
  expectMatrixNear(palette[3], turn, 1e-5f, "child");
  // Bending only the child leaves the root's entry at identity.
  params.value(slot[1] + 2) = 30.0f;
  params.value(slot[4] + 1) = 0.0f;
  palette = buildPosePalette(skeleton, params.values.items);
  expectMatrixNear(palette[1], identityMatrix(1.0f), 1e-6f, "root after the child bends");
  EXPECT_GT(std::fabs(palette[3].m[0] - 1.0f), 0.1f);
}
