// Program mesh on llvmpipe: a square drawn with drawNodeTree into a G-buffer,
// the four outputs read back per material mode, with and without skinning,
// and the view, jitter and diagnostic paths of the vertex and fragment
// stages. The camera looks down -z from the origin through an identity
// projection, so a point (x, y, z) lands at normalized device position
// (x, y) and the 64x64 target's texel (40, 40) sees x = y = 0.265625.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "mesh/matrix.h"
#include "mesh/node_buffers.h"
#include "shaders/uniform_locations.h"
#include "tests/mesh/mesh_gl_support.h"
#include "devkit/gl_fixture.h"

namespace {

constexpr int kProbe = 40;
constexpr float kProbeX = 0.265625f;

// The node's value slots.
enum Slot { T = 0, R = 3, S = 6, METAL = 9, ROUGH = 10, BASE = 11, EMIT = 14, LAYER = 17, MODE = 18, SLOT_COUNT };

struct Scene {
  float values[SLOT_COUNT] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 0.25f, 0.75f, 0.9f, 0.5f, 0.1f, 0.1f, 0.2f, 0.3f, 3, 0};
  Mat4 projection = identityMatrix(1.0f);
  Vec3 cameraPosition{0, 0, 0}, cameraDirection{0, 0, -1}, cameraUp{0, 1, 0};
  Vec3 framePosition{0, 0, 0};
  float frameOnly = 0, jitter = 0, diagnostic = 0, time = 0, ringNoise = 0, stripPulse = 0.6f;
  // The hull's own key and rim (locations 100 and 12), off unless a test
  // looks at them: the material modes then write exactly their inputs.
  float keyLight = 0, rimLight = 0;
  float texel[2] = {1.0f / 64, 1.0f / 64};
  int frameIndex = 0;
  Mat4 bindShape = identityMatrix(1.0f);
  Mat4 palette[64];
  Scene() {
    for (Mat4& m : palette) m = identityMatrix(1.0f);
  }
};

class MeshProgram : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    program = meshProgram();
    ASSERT_NE(program, 0u);
    images = makeImageArray({{0.2f, 0.4f, 0.6f, 1}, {0.7f, 0.3f, 0, 1}, {0.5f, 0.5f, 1, 1}, {0.01f, 0.02f, 0.03f, 1}});
  }
  void TearDown() override {
    glDeleteTextures(1, &images);
    GlTest::TearDown();
  }

  // Draws the vertices as one node with the scene's uniforms.
  void draw(const Scene& scene, const VertexList& vertices) {
    MeshNode node;
    node.translationSlot = T;
    node.rotationSlot = R;
    node.scaleSlot = S;
    node.metallicSlot = METAL;
    node.roughnessSlot = ROUGH;
    node.baseColorSlot = BASE;
    node.emissionSlot = EMIT;
    node.textureLayerSlot = LAYER;
    node.materialModeSlot = MODE;
    buildNode(node, vertices);
    glUseProgram(program);
    glUniform1f(0, scene.time);
    glUniform3fv(1, 1, &scene.cameraPosition.x);
    glUniform3fv(2, 1, &scene.cameraDirection.x);
    glUniform3fv(3, 1, &scene.cameraUp.x);
    glUniformMatrix4fv(4, 1, GL_FALSE, scene.projection.m);
    glUniform3fv(5, 1, &scene.framePosition.x);
    glUniform1f(9, scene.frameOnly);
    glUniform1f(12, scene.rimLight);
    glUniform1f(100, scene.keyLight);
    glUniform1f(20, scene.diagnostic);
    glUniform1f(39, scene.jitter);
    glUniform1f(108, scene.stripPulse);
    glUniform1f(109, 10.0f);
    glUniform1f(252, scene.ringNoise);
    glUniformMatrix4fv(530, 1, GL_FALSE, scene.bindShape.m);
    glUniformMatrix4fv(534, 64, GL_FALSE, scene.palette[0].m);
    glUniform2fv(LOCATION_TEXEL_SIZE, 1, scene.texel);
    glUniform1i(LOCATION_FRAME_INDEX, scene.frameIndex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, images);
    gbuffer.begin();
    drawNodeTree(node, identityMatrix(1.0f), scene.values);
    gbuffer.end();
    glDeleteBuffers(node.bufferCount, node.buffers);
  }

  GLuint program = 0;
  GLuint images = 0;
  GBuffer gbuffer;
};

void expectRgb(const std::array<float, 4>& actual, float r, float g, float b, float tolerance, const std::string& what) {
  EXPECT_NEAR(actual[0], r, tolerance) << what;
  EXPECT_NEAR(actual[1], g, tolerance) << what;
  EXPECT_NEAR(actual[2], b, tolerance) << what;
}

// The clip length at every corner of the unit square at z = -0.5.
const float kClipLength = std::sqrt(0.25f + 0.25f + 0.25f + 1.0f);

VertexList skinned(VertexList v, IVec4 joints, Vec4 weights) {
  v.jointIndices.assign(v.positions.size(), joints);
  v.jointWeights.assign(v.positions.size(), weights);
  return v;
}

}  // namespace

TEST_F(MeshProgram, MaterialModesWriteTheFourOutputs) {
  struct Case {
    std::string what;
    float mode;
    std::array<float, 4> normalMap;
    std::array<float, 3> albedo, normal, emission;
    float metallic, roughness;
  };
  const Case cases[] = {
      {"0 plain", 0, {0.5f, 0.5f, 1, 1}, {0.9f, 0.5f, 0.1f}, {0, 0, 1}, {0.1f, 0.2f, 0.3f}, 0.25f, 0.75f},
      {"1 emissive layer 3 scaled by 10", 1, {0.5f, 0.5f, 1, 1}, {0.9f, 0.5f, 0.1f}, {0, 0, 1}, {0.2f, 0.4f, 0.6f},
       0.25f, 0.75f},
      {"2 textured, flat normal map", 2, {0.5f, 0.5f, 1, 1}, {0.2f, 0.4f, 0.6f}, {0, 0, 1}, {0.1f, 0.2f, 0.3f}, 0.7f,
       0.3f},
      // The frame of an upright region: tangent towards -u, bitangent +v.
      {"2 textured, map along the tangent", 2, {1, 0.5f, 0.5f, 1}, {0.2f, 0.4f, 0.6f}, {-1, 0, 0}, {0.1f, 0.2f, 0.3f},
       0.7f, 0.3f},
      {"2 textured, map along the bitangent", 2, {0.5f, 1, 0.5f, 1}, {0.2f, 0.4f, 0.6f}, {0, 1, 0}, {0.1f, 0.2f, 0.3f},
       0.7f, 0.3f},
      {"-2 textured with face normals", -2, {0.5f, 0.5f, 1, 1}, {0.2f, 0.4f, 0.6f}, {0, 0, 1}, {0.1f, 0.2f, 0.3f}, 0.7f,
       0.3f},
  };
  for (const Case& c : cases) {
    for (bool skin : {false, true}) {
      const std::string what = c.what + (skin ? ", skinned by the identity" : "");
      setLayerColour(images, 2, c.normalMap);
      Scene scene;
      scene.values[MODE] = c.mode;
      VertexList v = square(0, 0, -0.5f, 1);
      if (skin) v = skinned(v, IVec4{5, NoIndex, 0, 0}, Vec4{1, 0, 0, 0});
      draw(scene, v);
      GBufferTexel t = gbuffer.at(kProbe, kProbe);
      expectRgb(t.out[0], c.albedo[0], c.albedo[1], c.albedo[2], 1e-5f, what + ": albedo");
      EXPECT_NEAR(t.out[0][3], kClipLength, 1e-4f) << what << ": clip length";
      expectRgb(t.out[1], c.normal[0], c.normal[1], c.normal[2], 1e-4f, what + ": shading normal");
      EXPECT_NEAR(t.out[1][3], c.metallic, 1e-5f) << what << ": metallic";
      expectRgb(t.out[2], c.emission[0], c.emission[1], c.emission[2], 1e-5f, what + ": emission");
      EXPECT_NEAR(t.out[2][3], c.roughness, 1e-5f) << what << ": roughness";
      expectRgb(t.out[3], c.normal[0], c.normal[1], c.normal[2], 1e-4f, what + ": normal of output 3");
      EXPECT_EQ(t.out[3][3], 0.0f) << what;
    }
  }
}

// The hull's key and rim add light to the plain and textured modes only;
// the rim grows where the surface turns away from the eye.
TEST_F(MeshProgram, HullKeyAndRimLightThePlainAndTexturedModes) {
  setLayerColour(images, 2, {0.5f, 0.5f, 1, 1});
  auto emissionOf = [&](float mode, float key, float rim, const VertexList& v) {
    Scene scene;
    scene.values[MODE] = mode;
    scene.keyLight = key;
    scene.rimLight = rim;
    draw(scene, v);
    return gbuffer.at(kProbe, kProbe).out[2];
  };
  const VertexList faceOn = square(0, 0, -0.5f, 1);
  // The same square turned almost edge-on about y: its normal nearly at
  // right angles to the view ray.
  VertexList grazing = faceOn;
  for (Vec3& n : grazing.normals) n = Vec3{0.97f, 0, 0.243f};
  struct Case {
    const char* what;
    float mode;
    bool lit;
  } cases[] = {{"0 plain", 0, true}, {"2 textured", 2, true}, {"1 emissive layer", 1, false}, {"3 rings", 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::array<float, 4> off = emissionOf(c.mode, 0, 0, faceOn);
    const std::array<float, 4> key = emissionOf(c.mode, 1, 0, faceOn);
    const std::array<float, 4> rimFaceOn = emissionOf(c.mode, 0, 1, faceOn);
    const std::array<float, 4> rimGrazing = emissionOf(c.mode, 0, 1, grazing);
    for (int ch = 0; ch < 3; ++ch) {
      if (c.lit) {
        EXPECT_GT(key[ch], off[ch] + 1e-4f) << ch;
        EXPECT_NEAR(rimFaceOn[ch], off[ch], 0.01f) << "face on, hardly any rim";
        EXPECT_GT(rimGrazing[ch], off[ch] + 0.05f) << "the rim at the silhouette";
      } else {
        EXPECT_NEAR(key[ch], off[ch], 1e-5f) << ch;
        EXPECT_NEAR(rimGrazing[ch], emissionOf(c.mode, 0, 0, grazing)[ch], 1e-5f) << ch;
      }
    }
  }
}

// Mode 1's layer light flashes on the beat and decays to 1 - depth before
// the next one; the node's own emission (location 104) stays steady. Depth
// 0 is steady light.
TEST_F(MeshProgram, EmissiveLayerPulsesOnTheBeat) {
  struct Case {
    float time, depth, factor;
  };
  const Case cases[] = {
      {0, 0.6f, 1},
      {37, 0.6f, 1},
      {12.5f, 0.6f, 0.4f + 0.6f * std::exp(-2.0f)},
      {12.999f, 0.6f, 0.4f + 0.6f * std::exp(-3.996f)},
      {2.25f, 1, std::exp(-1.0f)},
      {12.5f, 0, 1},
      {-0.75f, 0.5f, 0.5f + 0.5f * std::exp(-1.0f)},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.values[MODE] = 1;
    scene.time = c.time;
    scene.stripPulse = c.depth;
    draw(scene, square(0, 0, -0.5f, 1));
    // Base emission (0.1, 0.2, 0.3) plus 10 x layer 3 (0.01, 0.02, 0.03).
    const std::string what = "beat " + std::to_string(c.time) + ", depth " + std::to_string(c.depth);
    expectRgb(gbuffer.at(kProbe, kProbe).out[2], 0.1f + 0.1f * c.factor, 0.2f + 0.2f * c.factor, 0.3f + 0.3f * c.factor,
              1e-5f, what);
  }
}

TEST_F(MeshProgram, RingPatternOfModeThree) {
  // Object positions around x = 2 at z = 1, moved in front of the camera
  // by the model transform: r > 1.2 and z < 2.5, so the ring mask is 1.
  Scene scene;
  scene.values[MODE] = 3;
  scene.values[T] = -2;
  scene.values[T + 2] = -1.5f;
  const VertexList v = square(2, 0, 1, 1);
  const auto expected = [&](float emissionBase, float colourScale) {
    const float ox = 2 + kProbeX, oy = kProbeX;
    const float phi = std::atan2(oy, ox) + 1.0f;
    const float wave = std::fmin(std::fmax(std::cos(phi) + 0.5f * std::sin(phi), 0.0f), 1.0f);
    const float gain = (1.0f - 1.0f / 6.0f) * 32.0f;  // no noise: (2)^5
    return std::array<float, 3>{(emissionBase * 0.1f + wave * wave * 0) * gain,
                                (emissionBase * 0.2f + wave * wave * colourScale) * gain,
                                (emissionBase * 0.3f + wave * wave * 5 * colourScale) * gain};
  };
  for (bool skin : {false, true}) {
    VertexList drawn = skin ? skinned(v, IVec4{0, 0, 0, 0}, Vec4{1, 0, 0, 0}) : v;
    draw(scene, drawn);
    const std::array<float, 3> e = expected(1, 1);
    expectRgb(gbuffer.at(kProbe, kProbe).out[2], e[0], e[1], e[2], 2e-3f * e[2], skin ? "skinned" : "rigid");
  }
  // With the noise on, the glow flickers with time.
  scene.ringNoise = 1;
  draw(scene, v);
  const float early = gbuffer.at(kProbe, kProbe).out[2][2];
  scene.time = 0.37f;
  draw(scene, v);
  const float later = gbuffer.at(kProbe, kProbe).out[2][2];
  EXPECT_TRUE(std::isfinite(early) && std::isfinite(later));
  EXPECT_GT(std::fabs(early - later), 1e-3f);
  // Past z = 3 the rings are gone and only the base emission remains,
  // itself faded by 1 - z / 6.
  scene.ringNoise = 0;
  Scene faded = scene;
  faded.values[T + 2] = -4.5f;
  draw(faded, square(2, 0, 4, 1));
  expectRgb(gbuffer.at(kProbe, kProbe).out[2], 0.1f * 32 / 3, 0.2f * 32 / 3, 0.3f * 32 / 3, 1e-3f, "beyond the rings");
}

TEST_F(MeshProgram, FlatNormalsOnANegativeMode) {
  const float s = 0.6f, c = 0.8f;
  VertexList tilted = square(0, 0, -0.5f, 1);
  tilted.normals.assign(4, Vec3{s, 0, c});
  for (float mode : {1.0f, -1.0f}) {
    Scene scene;
    scene.values[MODE] = mode;
    draw(scene, tilted);
    const GBufferTexel t = gbuffer.at(kProbe, kProbe);
    if (mode > 0) {
      expectRgb(t.out[1], s, 0, c, 1e-5f, "mode 1: the vertex normal");
    } else {
      expectRgb(t.out[1], 0, 0, 1, 1e-5f, "mode -1: the face normal");
    }
    expectRgb(t.out[2], 0.2f, 0.4f, 0.6f, 1e-5f, "mode 1 emission either way");
  }
  // A zero normal attribute gives (0, 0, 1).
  VertexList zero = square(0, 0, -0.5f, 1);
  zero.normals.assign(4, Vec3{0, 0, 0});
  Scene scene;
  draw(scene, zero);
  expectRgb(gbuffer.at(kProbe, kProbe).out[1], 0, 0, 1, 1e-6f, "zero normal");
}

TEST_F(MeshProgram, SkinningMovesVerticesInsideTheBindShape) {
  // Texel 20 is covered by the square where it was drawn; texel 52 only
  // once it has moved 0.25 or more to the right.
  const auto shift = [](float x) { return translateMatrix(identityMatrix(1.0f), vec3(x, 0, 0)); };
  struct Case {
    const char* what;
    IVec4 joints;
    Vec4 weights;
    Mat4 joint;
    Mat4 bindShape;
    bool moved;
  };
  const Case cases[] = {
      {"weight 1 on a joint that moves 0.25", {7, 0, 0, 0}, {1, 0, 0, 0}, shift(0.25f), identityMatrix(1.0f), true},
      {"the bind shape scales the joint's move by 2", {7, 0, 0, 0}, {1, 0, 0, 0}, shift(0.125f),
       scaleMatrix(identityMatrix(1.0f), vec3(2, 2, 2)), true},
      {"weights 0.3 + 0.3 leave 0.4 of the identity: 0.6 of the move", {7, 7, 0, 0}, {0.3f, 0.3f, 0, 0},
       shift(0.25f / 0.6f), identityMatrix(1.0f), true},
      {"first joint index 65536: not skinned", {NoIndex, 7, 0, 0}, {1, 1, 0, 0}, shift(0.25f), identityMatrix(1.0f),
       false},
      {"first weight 0: not skinned", {7, 7, 0, 0}, {0, 1, 0, 0}, shift(0.25f), identityMatrix(1.0f), false},
      {"weight sum below 0.01: not skinned", {7, 0, 0, 0}, {0.005f, 0, 0, 0}, shift(10), identityMatrix(1.0f), false},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.palette[7] = c.joint;
    scene.bindShape = c.bindShape;
    draw(scene, skinned(square(0, 0, -0.5f, 1), c.joints, c.weights));
    EXPECT_EQ(gbuffer.covered(20, 32), !c.moved) << c.what;
    EXPECT_EQ(gbuffer.covered(52, 32), c.moved) << c.what;
    EXPECT_EQ(gbuffer.covered(56, 32), false) << c.what << ": moved too far";
  }
  // The skinning matrix turns the normal too (not the bind shape).
  Scene scene;
  scene.palette[7] = rotateMatrix(identityMatrix(1.0f), 30.0f, vec3(1, 0, 0));
  draw(scene, skinned(square(0, 0, -0.5f, 1), IVec4{7, 0, 0, 0}, Vec4{1, 0, 0, 0}));
  expectRgb(gbuffer.at(32, 32).out[1], 0, -0.5f, 0.8660254f, 1e-5f, "turned normal");
}

TEST_F(MeshProgram, ViewFramesJitterAndDiagnosticViews) {
  // The same picture three ways: the camera 1 back with the square at
  // z 0.5; the second frame alone 1 back; the plain set-up.
  Scene plain;
  draw(plain, square(0, 0, -0.5f, 1));
  const GBufferTexel reference = gbuffer.at(kProbe, kProbe);
  ASSERT_GT(reference.out[0][3], 0.0f);
  Scene moved;
  moved.cameraPosition = {0, 0, 1};
  Scene frameOnly;
  frameOnly.frameOnly = 1;
  frameOnly.framePosition = {0, 0, 1};
  frameOnly.cameraPosition = {5, 5, 5};
  for (Scene* scene : {&moved, &frameOnly}) {
    draw(*scene, square(0, 0, 0.5f, 1));
    const GBufferTexel t = gbuffer.at(kProbe, kProbe);
    for (int o = 0; o < 4; ++o) {
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(t.out[o][k], reference.out[o][k], 1e-5f) << "output " << o;
    }
  }

  // Seen through the second frame alone, the normal is taken back through
  // the camera's rotation: a camera looking along +x sees (0, 0, 1) as
  // (-1, 0, 0).
  frameOnly.cameraDirection = {1, 0, 0};
  draw(frameOnly, square(0, 0, 0.5f, 1));
  expectRgb(gbuffer.at(kProbe, kProbe).out[1], -1, 0, 0, 1e-5f, "second frame alone, camera along +x");

  // Jitter: frame 1 is point 37 of the Hammersley set, J = (0.171875,
  // 0.296875); with a texel height of 0.5 and clip z of -0.5 the square's
  // lower left corner moves by J × -0.5 in normalized device units.
  Scene jittered;
  jittered.jitter = 1;
  jittered.frameIndex = 1;
  jittered.texel[1] = 0.5f;
  const auto firstCovered = [&](bool alongX) {
    for (int i = 0; i < GBuffer::kSize; ++i) {
      if (alongX ? gbuffer.covered(i, 32) : gbuffer.covered(32, i)) return i;
    }
    return -1;
  };
  const auto firstTexelFrom = [](float ndc) { return static_cast<int>(std::ceil((ndc + 1) * 32 - 0.5f)); };
  draw(jittered, square(0, 0, -0.5f, 1));
  EXPECT_EQ(firstCovered(true), firstTexelFrom(-0.5f - 0.171875f * 0.5f));
  EXPECT_EQ(firstCovered(false), firstTexelFrom(-0.5f - 0.296875f * 0.5f));
  jittered.jitter = 0;
  draw(jittered, square(0, 0, -0.5f, 1));
  EXPECT_EQ(firstCovered(true), 16);
  EXPECT_EQ(firstCovered(false), 16);

  // Diagnostic views replace the albedo only.
  Scene normals;
  normals.diagnostic = 1;
  draw(normals, square(0, 0, -0.5f, 1));
  const float half = std::pow(0.5f, 2.2f);
  expectRgb(gbuffer.at(kProbe, kProbe).out[0], half, half, 1, 1e-5f, "normal view");
  Scene coordinates;
  coordinates.diagnostic = 2;
  draw(coordinates, square(0, 0, -0.5f, 1));
  const float u = kProbeX + 0.5f;
  expectRgb(gbuffer.at(kProbe, kProbe).out[0], u, 1 - u, 0, 1e-5f, "texture coordinate view: (u, 1 - v)");
  expectRgb(gbuffer.at(kProbe, kProbe).out[2], 0.1f, 0.2f, 0.3f, 1e-6f, "emission untouched");
}
