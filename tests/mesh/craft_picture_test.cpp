// The shipped craft on llvmpipe: meshes.dat from the build loaded through
// loadMeshes, drawn with program mesh in the diagnostic normal view, written
// as craft_normals.png next to this test for a person to look at, and
// checked for what a viewer would notice first: the craft is there, both
// arms are there, the written normals are unit vectors, and folding the
// arms through the skeleton makes the craft narrower.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/engine_context.h"
#include "mesh/load_meshes.h"
#include "tests/mesh/mesh_test_support.h"
#include "devkit/gl_fixture.h"
#include "tools/mesh_tool/craft_sources.h"
#include "tools/mesh_tool/mesh_preview.h"

namespace {

constexpr int kWidth = 480, kHeight = 270;

struct Picture {
  std::vector<float> albedo, normal;
  bool covered(int x, int y) const { return albedo[(static_cast<size_t>(y) * kWidth + x) * 4 + 3] > 0; }
  int coveredIn(int x0, int x1) const {
    int n = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = x0; x < x1; ++x) n += covered(x, y);
    }
    return n;
  }
};

class CraftPicture : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    std::string error;
    ASSERT_TRUE(sources.readParams(PROJECT_DATA_DIR "/params.txt", error)) << error;
    ParamTable& params = EngineContext::instance().params;
    params.clear();
    std::vector<const ParamInfo*> byId(sources.params().size());
    for (const auto& entry : sources.params()) byId[entry.second.id] = &entry.second;
    for (const ParamInfo* p : byId) fillParams(params, {p->initial});
    // The show reads meshes.dat from its working directory.
    char here[4096];
    const std::string previous = getcwd(here, sizeof here);
    ASSERT_EQ(chdir(SHOW_BIN_DIR), 0);
    const int32_t before = EngineContext::instance().meshes.count;
    loadMeshes();
    ASSERT_EQ(chdir(previous.c_str()), 0);
    ASSERT_EQ(EngineContext::instance().meshes.count, before + 1) << "no meshes.dat in " SHOW_BIN_DIR;
    mesh = EngineContext::instance().mesh(before);
    program = buildMeshProgram(SHADER_DIR, error);
    ASSERT_NE(program, 0u) << error;
    set("craft.thrusterScale", {0.35f, 0.35f, 0.35f});
  }
  void TearDown() override {
    EngineContext::instance().params.clear();
    GlTest::TearDown();
  }

  void set(const char* name, std::vector<float> v) {
    const ParamInfo& p = sources.param(name);
    for (size_t k = 0; k < v.size(); ++k) EngineContext::instance().params.value(p.firstSlot + int32_t(k)) = v[k];
  }

  Picture draw(const PreviewCamera& camera) {
    RenderTarget gbuffer(kWidth, kHeight, 4, FLOAT_TEXELS, true);
    drawMeshPreview(*mesh, EngineContext::instance().params.values.items, program, 0, camera, gbuffer, 1, 0);
    Picture p;
    p.albedo = readTextureRgba32f(gbuffer.colourTexture(0), 0);
    p.normal = readTextureRgba32f(gbuffer.colourTexture(1), 0);
    return p;
  }

  CraftSources sources;
  Mesh* mesh = nullptr;
  GLuint program = 0;
};

void writePng(const Picture& p, const std::string& path) {
  std::vector<unsigned char> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const float* a = &p.albedo[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4];
      for (int c = 0; c < 3; ++c) {
        const float v = a[3] > 0 ? std::pow(std::fmax(a[c], 0.0f), 1 / 2.2f) : 0.08f;
        rgb[(static_cast<size_t>(y) * kWidth + x) * 3 + c] = static_cast<unsigned char>(std::lround(std::fmin(v, 1.0f) * 255));
      }
    }
  }
  ASSERT_TRUE(stbi_write_png(path.c_str(), kWidth, kHeight, 3, rgb.data(), kWidth * 3));
}

}  // namespace

TEST_F(CraftPicture, NormalViewShowsTheWholeCraft) {
  PreviewCamera threeQuarter;
  threeQuarter.yawDegrees = 150;
  threeQuarter.pitchDegrees = 22;
  threeQuarter.distance = 8;
  const Picture picture = draw(threeQuarter);
  writePng(picture, PICTURE_DIR "/craft_normals.png");
  const int covered = picture.coveredIn(0, kWidth);
  EXPECT_GT(covered, kWidth * kHeight / 20);
  EXPECT_LT(covered, kWidth * kHeight / 2);
  // The normal view's colour is (0.5 + 0.5 n)^2.2 of the interpolated
  // normal: near unit length everywhere on a smooth surface. The shading
  // normals (output 1) are finite; the normal map's frame is not
  // orthonormal, so they are only near unit length.
  int shortNormals = 0;
  for (size_t i = 0; i < picture.normal.size(); i += 4) {
    if (picture.albedo[i + 3] <= 0) continue;
    float interpolated = 0, shading = 0;
    for (int c = 0; c < 3; ++c) {
      const float n = 2 * std::pow(picture.albedo[i + c], 1 / 2.2f) - 1;
      interpolated += n * n;
      shading += picture.normal[i + c] * picture.normal[i + c];
    }
    ASSERT_TRUE(std::isfinite(shading)) << "pixel " << i / 4;
    EXPECT_GT(shading, 0.25f) << "pixel " << i / 4;
    EXPECT_LT(shading, 2.25f) << "pixel " << i / 4;
    shortNormals += std::sqrt(interpolated) < 0.9f;
  }
  EXPECT_LT(shortNormals, covered / 100);
}

TEST_F(CraftPicture, BothArmsAndTheirFold) {
  // Seen from straight above, nose down the picture, the craft is mirror
  // symmetric; folding the arms down halves the wingspan.
  PreviewCamera above;
  above.yawDegrees = 180;
  above.pitchDegrees = 89.9f;
  above.distance = 11;
  const Picture open = draw(above);
  const int left = open.coveredIn(0, kWidth / 2), right = open.coveredIn(kWidth / 2, kWidth);
  EXPECT_NEAR(left, right, (left + right) / 50);
  const auto span = [](const Picture& p) {
    int first = kWidth, last = -1;
    for (int x = 0; x < kWidth; ++x) {
      for (int y = 0; y < kHeight; ++y) {
        if (!p.covered(x, y)) continue;
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
    return last - first;
  };
  // The hinges run along the chord: turning the joints about z curls the
  // arms down under the craft.
  set("arm.leftRootAngles", {0, 0, 80});
  set("arm.leftFoldAngles", {0, 0, 25});
  set("arm.leftTipAngles", {0, 0, 20});
  set("arm.rightRootAngles", {0, 0, -80});
  set("arm.rightFoldAngles", {0, 0, -25});
  set("arm.rightTipAngles", {0, 0, -20});
  const Picture folded = draw(above);
  writePng(folded, PICTURE_DIR "/craft_folded_normals.png");
  EXPECT_LT(span(folded), span(open) / 2);
}
