// The craft that mesh_tool writes: deterministic bytes, a file the engine's
// reader loads completely, sound geometry (finite, wound outwards, texture
// regions laid upright as the normal map expects), the nozzle size the ring
// glow is made for, and a skeleton of eight joints at rest.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "mesh/matrix.h"
#include "mesh/mesh_processing.h"
#include "mesh/mesh_reader.h"
#include "tests/mesh/mesh_test_support.h"
#include "tools/mesh_tool/craft.h"

namespace {

void noObjects(MeshNode&) {}

std::vector<uint8_t> craftBytes(CraftSources& sources) {
  MeshRecord craft;
  std::string error;
  EXPECT_TRUE(buildCraft(sources, craft, error)) << error;
  MeshFileWriter writer;
  writer.writeFile({craft});
  return writer.bytes();
}

class Craft : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sources.readParams(PROJECT_DATA_DIR "/params.txt", error)) << error;
    ASSERT_TRUE(sources.readAtlas(IMAGES_DATA_DIR "/hull_atlas.txt", error)) << error;
    std::vector<const ParamInfo*> byId(sources.params().size());
    for (const auto& entry : sources.params()) byId[entry.second.id] = &entry.second;
    for (const ParamInfo* p : byId) {
      std::vector<float> initial = p->initial;
      fillParams(params, {initial});
    }
    bytes = craftBytes(sources);
    report = readMeshFile(bytes.data(), bytes.size(), params, noObjects, meshes);
  }

  float initial(int32_t slot) const { return params.values[slot]; }

  // Every node of mesh 0, depth first.
  std::vector<const MeshNode*> allNodes() const {
    std::vector<const MeshNode*> out;
    std::vector<const MeshNode*> stack;
    for (int32_t i = meshes[0]->nodes.count - 1; i >= 0; --i) stack.push_back(meshes[0]->nodes.at(i));
    while (!stack.empty()) {
      const MeshNode* n = stack.back();
      stack.pop_back();
      out.push_back(n);
      for (int32_t c = static_cast<int32_t>(n->childCount) - 1; c >= 0; --c) stack.push_back(&n->children[c]);
    }
    return out;
  }

  CraftSources sources;
  ParamTable params;
  std::vector<uint8_t> bytes;
  DynArray<Mesh*> meshes;
  MeshFileReport report{};
};

}  // namespace

TEST_F(Craft, SameBytesOnEveryRunAndLoadsCompletely) {
  CraftSources again;
  std::string error;
  ASSERT_TRUE(again.readParams(PROJECT_DATA_DIR "/params.txt", error));
  ASSERT_TRUE(again.readAtlas(IMAGES_DATA_DIR "/hull_atlas.txt", error));
  EXPECT_EQ(craftBytes(again), bytes);
  EXPECT_TRUE(report.complete);
  ASSERT_EQ(meshes.count, 1);
  EXPECT_EQ(meshes[0]->nodeCount, 1);
  EXPECT_GE(allNodes().size(), 8u);
}

TEST_F(Craft, EveryMaterialModeAndOnlyTheCraftsSlots) {
  std::set<int> modes;
  for (const MeshNode* n : allNodes()) {
    modes.insert(static_cast<int>(initial(n->materialModeSlot)));
    for (int32_t slot : {n->translationSlot, n->rotationSlot, n->scaleSlot, n->metallicSlot, n->roughnessSlot,
                         n->baseColorSlot, n->emissionSlot, n->textureLayerSlot, n->materialModeSlot}) {
      EXPECT_GE(slot, 385);
      EXPECT_LT(slot, 471);
    }
  }
  EXPECT_EQ(modes, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(Craft, GeometryIsFiniteWoundOutwardsAndLaidUpright) {
  for (const MeshNode* n : allNodes()) {
    if (n->positions.count == 0) continue;
    const bool textured = n->texCoords.count > 0 && initial(n->materialModeSlot) == 2;
    int faces = 0, inward = 0, uvFaces = 0, mirrored = 0;
    for (int32_t i = 0; i < n->positions.count; ++i) {
      const Vec3 p = n->positions[i], q = n->normals[i];
      ASSERT_TRUE(std::isfinite(p.x + p.y + p.z + q.x + q.y + q.z)) << "vertex " << i;
      EXPECT_NEAR(length(q), 1.0f, 1e-4f);
    }
    for (int32_t t = 0; t + 2 < n->indices.count; t += 3) {
      const int32_t a = n->indices[t], b = n->indices[t + 1], c = n->indices[t + 2];
      const Vec3 face = cross(sub(n->positions[b], n->positions[a]), sub(n->positions[c], n->positions[a]));
      if (length(face) < 1e-7f) continue;
      ++faces;
      Vec3 normal = n->normals[a];
      addInPlace(normal, n->normals[b]);
      addInPlace(normal, n->normals[c]);
      if (dot(face, normal) < 0) ++inward;
      if (!textured) continue;
      const Vec2 ta = n->texCoords[a], tb = n->texCoords[b], tc = n->texCoords[c];
      const float uvArea = (tb.x - ta.x) * (tc.y - ta.y) - (tb.y - ta.y) * (tc.x - ta.x);
      ++uvFaces;
      // Constant texture coordinates would give the normal map's frame
      // zero derivatives: a not-a-number shading normal.
      EXPECT_GT(std::fabs(uvArea), 1e-12f) << "triangle " << t / 3;
      if (uvArea < 0) ++mirrored;
    }
    EXPECT_GT(faces, 0);
    // Normals averaged over sharp folds may lean a few thin faces over.
    EXPECT_LE(inward, faces / 200) << inward << " of " << faces << " faces wound against their normals";
    EXPECT_EQ(mirrored, 0) << mirrored << " of " << uvFaces << " textured faces laid mirrored";
  }
}

// A nozzle is its glowing node (mode 3) with the outer bell as a child in
// the same space: together sized for the ring glow, and only the inside
// glows (the rim, the inner cone, the spike), never the outside of the bell.
TEST_F(Craft, NozzlesAreSizedForTheRingGlowAndGlowInside) {
  int nozzles = 0;
  for (const MeshNode* n : allNodes()) {
    if (initial(n->materialModeSlot) != 3) continue;
    ++nozzles;
    float radius = 0, zMin = 1e9f, zMax = -1e9f;
    const auto extend = [&](const MeshNode& part) {
      for (int32_t i = 0; i < part.positions.count; ++i) {
        const Vec3 p = part.positions[i];
        radius = std::fmax(radius, std::sqrt(p.x * p.x + p.y * p.y));
        zMin = std::fmin(zMin, p.z);
        zMax = std::fmax(zMax, p.z);
      }
    };
    extend(*n);
    ASSERT_EQ(n->childCount, 1u) << "the bell";
    const MeshNode& bell = n->children[0];
    extend(bell);
    EXPECT_EQ(initial(bell.materialModeSlot), 0) << "the bell is plain metal";
    for (int32_t slot : {bell.translationSlot, bell.rotationSlot}) EXPECT_EQ(initial(slot), 0) << "in the nozzle's space";
    // Object space: the pattern lights r above 0.85..1.2 up to z 2.5..3.
    EXPECT_NEAR(radius, 1.2f, 0.2f);
    EXPECT_NEAR(zMin, 0.0f, 1e-4f);
    EXPECT_NEAR(zMax, 3.0f, 0.1f);
    int outside = 0;
    for (int32_t i = 0; i < n->positions.count; ++i) {
      const Vec3 p = n->positions[i], q = n->normals[i];
      const float r = std::sqrt(p.x * p.x + p.y * p.y);
      const float away = r > 0 ? (p.x * q.x + p.y * q.y) / r : 0;
      outside += away > 0.3f && r > 0.5f && p.z < 2.8f;
    }
    EXPECT_EQ(outside, 0) << "glowing vertices facing out of the bell";
  }
  EXPECT_GE(nozzles, 2);
  EXPECT_LE(nozzles, 4);
}

TEST_F(Craft, EightJointsAtRestAndSkinnedLinks) {
  const Mesh& mesh = *meshes[0];
  ASSERT_EQ(mesh.skeletonCount, 1u);
  const Skeleton& skeleton = mesh.skeletons[0];
  EXPECT_EQ(skeleton.jointCount, 8);
  DynArray<Mat4> palette = buildPosePalette(skeleton, params.values.items);
  for (int32_t j = 0; j < palette.count; ++j) expectMatrixNear(palette[j], identityMatrix(1.0f), 1e-5f, "rest pose");
  std::set<int32_t> used;
  for (const MeshNode* n : allNodes()) {
    for (int32_t i = 0; i < n->jointIndices.count; ++i) {
      if (n->jointWeights[i].x == 0) continue;
      used.insert(n->jointIndices[i].x);
      EXPECT_EQ(n->jointWeights[i].x, 1.0f) << "links are rigid";
    }
  }
  EXPECT_EQ(used, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  // Folding the left root moves left-arm vertices only.
  const MeshNode& top = mesh.nodes[0];
  EXPECT_EQ(mesh.skeletonOf(top), &skeleton);
  params.value(sources.param("arm.leftRootAngles").firstSlot + 1) = 80;
  palette = buildPosePalette(skeleton, params.values.items);
  for (int32_t j = 0; j < 8; ++j) {
    const bool moved = std::fabs(palette[j].m[0] - 1.0f) > 1e-3f;
    EXPECT_EQ(moved, j < 4) << "joint " << j;
  }
}
