// Text layers: the distance transform, and layers rendered through the
// real copy and resample programs.
#include <cmath>
#include <vector>

#include "app/loading_screen.h"
#include "core/engine_context.h"
#include "core/heap.h"
#include "render/render_target.h"
#include "shaders/program_ids.h"
#include "shaders/shader_program_table.h"
#include "devkit/gl_fixture.h"
#include "text/distance_transform.h"
#include "text/outline_font.h"
#include "text/text_layers.h"

// Checks the distance transform on grids small enough to verify by hand or by brute force, then
// renders text items into 1280x1280 layers of four floats per pixel and tests what each channel
// holds. TextLayerTest makes the fonts, two programs and three targets once for the suite, and
// render() turns one item into a layer. The tests of buildTextLayers() go through the shared
// EngineContext instead, where they add items and find the finished texture.
TEST(DistanceTransform, OneDimensionalFigures) {
  const float f[4] = {1e20f, 1.0f, 1e20f, 1e20f};
  float* d = distanceTransform1D(f, 4);
  // Each result is the least f[j] + (i - j)^2 over all j, and 1e20 marks a cell without a seed.
  // Only j = 1 counts here: 1 + 1, 1 + 0, 1 + 1, 1 + 4.
  EXPECT_EQ(std::vector<float>(d, d + 4), (std::vector<float>{2, 1, 2, 5}));
  heapFree(d);
  const float single[1] = {7.0f};
  d = distanceTransform1D(single, 1);
  EXPECT_EQ(d[0], 7.0f);
  heapFree(d);
}

TEST(DistanceTransform, TwoDimensionalMatchesBruteForce) {
  const int w = 23, h = 17;
  std::vector<float> grid(w * h, 1e20f);
  const int seeds[][2] = {{3, 4}, {20, 15}, {11, 0}};
  for (auto& s : seeds) grid[s[1] * w + s[0]] = 0.0f;
  distanceTransform2D(grid.data(), w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float best = 1e30f;
      // The results are squared distances, small whole numbers that a float holds exactly, so the
      // comparison needs no tolerance.
      for (auto& s : seeds) best = std::min(best, float((x - s[0]) * (x - s[0]) + (y - s[1]) * (y - s[1])));
      ASSERT_EQ(grid[y * w + x], best) << x << "," << y;
    }
  }
}

namespace {
class TextLayerTest : public GlTest {
 protected:
  static void SetUpTestSuite() {
    GlTest::SetUpTestSuite();
    createOutlineFonts();
    // Adds up the stage counts of the programs ahead of PROGRAM_COPY, so that the build starts at
    // that program's own stages.
    int32_t cursor = 0;
    for (int32_t p = 0; p < PROGRAM_COPY; ++p) cursor += ShaderProgramTable::stageCounts[p];
    shaderPrograms.build(PROGRAM_COPY, cursor);
    shaderPrograms.build(PROGRAM_TEXT_RESAMPLE, cursor);
    targets = {new RenderTarget(5120, 5120, 1, BYTE_TEXELS, false),
               new RenderTarget(2560, 2560, 1, FLOAT_TEXELS, false),
               new RenderTarget(1280, 1280, 1, FLOAT_TEXELS, false)};
  }
  static void TearDownTestSuite() {
    delete targets.layerTarget4x;
    delete targets.layerTarget2x;
    delete targets.layerTarget1x;
  }
  static TextLayerTargets targets;
  std::vector<float> render(const TextItem& item) {
    std::vector<float> layer(size_t(1280) * 1280 * 4);
    glUseProgram(0);  // as after the loading screen's last frame
    renderTextItem(item, targets, layer.data());
    return layer;
  }
};
TextLayerTargets TextLayerTest::targets;

const TextItem kEmpty = {{"", "", "", "", "", "", "", "", "", "", "", ""}, false};
}  // namespace

TEST_F(TextLayerTest, NoItemsLeaveNoTexture) {
  // A made-up stale name, so that the 0 below can only come from buildTextLayers().
  EngineContext::instance().textLayerTexture = 1234;
  ASSERT_EQ(EngineContext::instance().textItemCount(), 0);
  buildTextLayers();
  EXPECT_EQ(EngineContext::instance().textLayerTexture, 0u);
}

TEST_F(TextLayerTest, TwelveEmptyLinesGiveBlackWithAlphaOne) {
  auto layer = render(kEmpty);
  for (size_t i = 0; i < layer.size(); i += 4) {
    ASSERT_EQ(layer[i], 0.0f) << i;
    ASSERT_EQ(layer[i + 1], 0.0f) << i;
    ASSERT_EQ(layer[i + 2], 0.0f) << i;
    ASSERT_NEAR(layer[i + 3], 1.0f, 1e-6f) << i;
  }
}

TEST_F(TextLayerTest, OneGlyphGivesCoverageBandBlueAndSignedDistance) {
  TextItem item = kEmpty;
  item.lines[6] = "O";
  item.signedDistance = true;
  auto layer = render(item);
  float maxAlpha = -1e9f, minAlpha = 1e9f, maxRed = 0.0f;
  int inside = 0, band = 0;
  for (size_t i = 0; i < layer.size(); i += 4) {
    float red = layer[i], green = layer[i + 1], blue = layer[i + 2], alpha = layer[i + 3];
    maxRed = std::max(maxRed, red);
    maxAlpha = std::max(maxAlpha, alpha);
    minAlpha = std::min(minAlpha, alpha);
    // Looks at fully covered pixels only; at the edge glyph and ground mix, and neither the sign
    // nor the blue value is clear-cut.
    if (red > 0.99f) {
      ++inside;
      ASSERT_LT(alpha, 0.0f) << "negative inside the glyph";
      // Blue is (index + 1) / (length + 1), which is 1/2 for a single glyph.
      ASSERT_NEAR(blue, 0.5f, 0.01f) << "glyph 0 of 1";
    }
    if (red == 0.0f && green == 0.0f) {
      ASSERT_GT(alpha, 0.0f) << "positive outside";
    }
    if (green > 0.2f) ++band;
  }
  EXPECT_GT(inside, 1000);
  EXPECT_GT(band, 600) << "outline band";
  EXPECT_NEAR(maxAlpha, 1.0f, 1e-3f) << "the farthest outside pixel";
  EXPECT_LT(minAlpha, -0.005f);
  // Line 6's baseline is at y = 80 + 6 x 106.67 = 720 from the top, so
  // the glyph lies just above texture row 1280 - 720 = 560.
  float redAboveBaseline = 0.0f, redBelowBaseline = 0.0f;
  // Samples columns around the centre x = 640, on one row 40 above the baseline and one 20 below
  // it.
  for (int x = 600; x < 680; ++x) {
    redAboveBaseline += layer[(size_t(600) * 1280 + x) * 4];
    redBelowBaseline += layer[(size_t(540) * 1280 + x) * 4];
  }
  EXPECT_GT(redAboveBaseline, 1.0f);
  EXPECT_EQ(redBelowBaseline, 0.0f);
}

TEST_F(TextLayerTest, ItemsBecomeLayersOfOneArrayTexture) {
  // Static, because the context is handed pointers to the item. Adding it twice gives the two
  // layers expected below.
  static const TextItem item = {{"LUMINAL", "", "", "", "", "", "", "", "", "", "", ""}, false};
  EngineContext& context = EngineContext::instance();
  context.addTextItem(const_cast<TextItem*>(&item));
  context.addTextItem(const_cast<TextItem*>(&item));
  // Empty functions, so that a loading frame drawn during the build neither presents nor waits.
  loadingScreen.swap = [] {};
  loadingScreen.sleep = [](uint32_t) {};
  loadingScreen.firstLoadingFrame = false;
  buildTextLayers();
  ASSERT_NE(context.textLayerTexture, 0u);
  glBindTexture(GL_TEXTURE_2D_ARRAY, context.textLayerTexture);
  GLint w = 0, h = 0, d = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_HEIGHT, &h);
  glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_DEPTH, &d);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 1280);
  EXPECT_EQ(d, 2);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  // The context outlives the test, and NoItemsLeaveNoTexture requires an empty list in whatever
  // order the tests run.
  context.textItems.clear();
}
