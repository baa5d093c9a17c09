// The eight generated layers, checked as the engine will receive them: PNG
// bytes decoded by stb_image, the decoder the show uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <stb_image.h>

#include "tools/images/layers.h"
#include "tools/images/png_io.h"

namespace images {
namespace {

struct Decoded {
  int width = 0, height = 0, channelsInFile = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

Decoded decode(const std::vector<uint8_t>& png) {
  Decoded d;
  stbi_uc* px = stbi_load_from_memory(png.data(), int(png.size()), &d.width, &d.height, &d.channelsInFile, 4);
  if (px) {
    d.rgba.assign(px, px + size_t(d.width) * size_t(d.height) * 4);
    stbi_image_free(px);
  }
  return d;
}

std::vector<std::vector<uint8_t>> encodeAll(const LayerSet& layers) {
  std::vector<std::vector<uint8_t>> pngs;
  for (const Image& layer : layers) pngs.push_back(encodePng(layer));
  return pngs;
}

class LayerSetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pngs_ = new std::vector<std::vector<uint8_t>>(encodeAll(generateLayers(IMAGES_DATA_DIR)));
  }
  static void TearDownTestSuite() {
    delete pngs_;
    pngs_ = nullptr;
  }
  static Decoded layer(int i) { return decode((*pngs_)[size_t(i)]); }
  static std::vector<std::vector<uint8_t>>* pngs_;
};
std::vector<std::vector<uint8_t>>* LayerSetTest::pngs_ = nullptr;

TEST_F(LayerSetTest, EveryLayerIs1280x720Rgba) {
  for (int i = 0; i < kLayerCount; ++i) {
    SCOPED_TRACE("layer " + std::to_string(i));
    Decoded d = layer(i);
    ASSERT_FALSE(d.rgba.empty()) << stbi_failure_reason();
    EXPECT_EQ(d.width, 1280);
    EXPECT_EQ(d.height, 720);
    EXPECT_EQ(d.channelsInFile, 4);
  }
}

TEST_F(LayerSetTest, SecondRunGivesIdenticalBytes) {
  std::vector<std::vector<uint8_t>> again = encodeAll(generateLayers(IMAGES_DATA_DIR));
  ASSERT_EQ(again.size(), pngs_->size());
  for (size_t i = 0; i < again.size(); ++i) EXPECT_TRUE(again[i] == (*pngs_)[i]) << "layer " << i;
}

// The overlay blends by alpha and clamps its coordinates to the image, so a
// card needs a transparent border, and its colour must be white wherever a
// filtered sample can carry coverage.
TEST_F(LayerSetTest, CardsAreWhiteTypeOverTransparentBlack) {
  for (int i = 5; i <= 7; ++i) {
    SCOPED_TRACE("layer " + std::to_string(i));
    Decoded d = layer(i);
    ASSERT_FALSE(d.rgba.empty());
    size_t clear = 0, solid = 0, notWhite = 0, border = 0, tinted = 0, darkFringe = 0;
    for (int y = 0; y < d.height; ++y)
      for (int x = 0; x < d.width; ++x) {
        const uint8_t* p = d.at(x, y);
        if (p[3] == 0) ++clear;
        if (p[3] == 255) ++solid;
        if (p[3] > 0 && (p[0] != 255 || p[1] != 255 || p[2] != 255)) ++notWhite;
        if (p[0] != p[1] || p[1] != p[2] || (p[0] != 0 && p[0] != 255)) ++tinted;
        bool edge = x == 0 || y == 0 || x == d.width - 1 || y == d.height - 1;
        if (edge && p[3] != 0) ++border;
        // A black texel next to the type would darken its filtered edge.
        if (!edge && p[0] == 0 &&
            (d.at(x - 1, y)[3] || d.at(x + 1, y)[3] || d.at(x, y - 1)[3] || d.at(x, y + 1)[3]))
          ++darkFringe;
      }
    size_t total = size_t(d.width) * size_t(d.height);
    EXPECT_GT(clear, total * 8 / 10) << "most of a card is transparent background";
    EXPECT_GT(solid, 1000u) << "the type has fully opaque pixels";
    EXPECT_EQ(notWhite, 0u) << "every covered pixel is white";
    EXPECT_EQ(tinted, 0u) << "colour is only white or black";
    EXPECT_EQ(border, 0u) << "the outermost rows and columns stay transparent";
    EXPECT_EQ(darkFringe, 0u) << "transparent texels beside the type are white";
    EXPECT_EQ(d.at(0, 0)[0], 0) << "the background is transparent black";
  }
}

// Seen at 640x360 (every 2x2 block of the card averaged), each line of type
// is a band of rows. A line reads when its strokes stay solid there (a thin
// face averages to grey) and its brightest texel is near full white; each
// card has one big line (the title, the name, the farewell).
TEST_F(LayerSetTest, CardsReadAtQuarterSize) {
  for (int i = 5; i <= 7; ++i) {
    SCOPED_TRACE("layer " + std::to_string(i));
    Decoded d = layer(i);
    ASSERT_FALSE(d.rgba.empty());
    const int w = d.width / 2, h = d.height / 2;
    std::vector<float> small(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        small[size_t(y) * size_t(w) + size_t(x)] =
            (d.at(2 * x, 2 * y)[3] + d.at(2 * x + 1, 2 * y)[3] + d.at(2 * x, 2 * y + 1)[3] +
             d.at(2 * x + 1, 2 * y + 1)[3]) / (4 * 255.0f);
    int tallest = 0, lines = 0;
    for (int y = 0; y < h;) {
      const auto inked = [&](int row) {
        for (int x = 0; x < w; ++x)
          if (small[size_t(row) * size_t(w) + size_t(x)] > 0.05f) return true;
        return false;
      };
      if (!inked(y)) {
        ++y;
        continue;
      }
      const int top = y;
      while (y < h && inked(y)) ++y;
      float peak = 0;
      size_t covered = 0, solid = 0;
      for (int row = top; row < y; ++row)
        for (int x = 0; x < w; ++x) {
          const float a = small[size_t(row) * size_t(w) + size_t(x)];
          peak = std::max(peak, a);
          covered += a > 0.1f;
          solid += a > 0.9f;
        }
      const int height = y - top;
      // A rule is a band of one or two rows; it only needs to be visible.
      if (height <= 2) continue;
      ++lines;
      tallest = std::max(tallest, height);
      SCOPED_TRACE("line at row " + std::to_string(top) + ", " + std::to_string(height) + " rows");
      EXPECT_GE(height, 8) << "letters at least 8 px high";
      EXPECT_GT(peak, 0.9f) << "white, not grey";
      EXPECT_GT(double(solid), 0.25 * double(covered)) << "strokes solid, not hairlines";
    }
    EXPECT_GE(lines, 2);
    EXPECT_GE(tallest, 30) << "one big line";
  }
}

TEST_F(LayerSetTest, NormalMapHoldsUnitVectorsFacingOut) {
  Decoded d = layer(2);
  ASSERT_FALSE(d.rgba.empty());
  size_t bent = 0, bad = 0;
  double minLength = 2, maxLength = 0;
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) {
      const uint8_t* p = d.at(x, y);
      double n[3];
      for (int c = 0; c < 3; ++c) n[c] = p[c] / 255.0 * 2.0 - 1.0;
      double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      minLength = std::min(minLength, length);
      maxLength = std::max(maxLength, length);
      if (n[2] <= 0.0 || p[3] != 255) ++bad;
      if (n[2] < 0.99) ++bent;
    }
  EXPECT_EQ(bad, 0u) << "every normal points out of the surface; alpha is opaque";
  EXPECT_GT(minLength, 0.97);
  EXPECT_LT(maxLength, 1.03);
  EXPECT_GT(bent, size_t(d.width) * size_t(d.height) / 20) << "seams, rivets and ribs show in the normals";
}

TEST_F(LayerSetTest, MetallicAndRoughnessStayInRange) {
  Decoded d = layer(1);
  ASSERT_FALSE(d.rgba.empty());
  size_t metal = 0, dielectric = 0, outOfRange = 0;
  int minRough = 255, maxRough = 0;
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) {
      const uint8_t* p = d.at(x, y);
      metal += p[0] == 255;
      dielectric += p[0] == 0;
      minRough = std::min<int>(minRough, p[1]);
      maxRough = std::max<int>(maxRough, p[1]);
      if (p[2] != 0 || p[3] != 255) ++outOfRange;
    }
  // Zero roughness makes a specular spike no filtering can hold; full
  // roughness flattens every highlight.
  EXPECT_GE(minRough, 20);
  EXPECT_LE(maxRough, 243);
  EXPECT_GT(maxRough - minRough, 100) << "gloss varies between materials";
  EXPECT_GT(metal, 10000u);
  EXPECT_GT(dielectric, 10000u);
  EXPECT_EQ(outOfRange, 0u) << "blue is unused (0), alpha opaque";
}

// Mode 1 adds the texture's colour as light: where a pattern is dark it must
// be black, and the layers are opaque.
TEST_F(LayerSetTest, EmissiveLayersAreLightOnBlack) {
  for (int i = 3; i <= 4; ++i) {
    SCOPED_TRACE("layer " + std::to_string(i));
    Decoded d = layer(i);
    ASSERT_FALSE(d.rgba.empty());
    size_t black = 0, lit = 0, translucent = 0;
    for (size_t k = 0; k < d.rgba.size(); k += 4) {
      int peak = std::max({d.rgba[k], d.rgba[k + 1], d.rgba[k + 2]});
      black += peak == 0;
      lit += peak > 200;
      translucent += d.rgba[k + 3] != 255;
    }
    EXPECT_GT(black, d.rgba.size() / 4 / 3);
    EXPECT_GT(lit, 2000u);
    EXPECT_EQ(translucent, 0u);
  }
}

}  // namespace
}  // namespace images
