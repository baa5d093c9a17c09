// Text layers: every registered text item rendered once at load time into a
// 1280x1280 RGBA32F layer of one GL_TEXTURE_2D_ARRAY (textLayerTexture).
// Red is glyph coverage, green a band along the outlines, blue which glyph
// of its line a pixel belongs to, alpha 1 or a signed distance to the glyph
// edges. With no items, only textLayerTexture = 0 happens.
#pragma once

#include "text/text_item.h"

constexpr int TEXT_LAYER_SIZE = 1280;

// One loading step per item; replaces EngineContext::textLayerTexture.
void buildTextLayers();

class RenderTarget;
struct TextLayerTargets {
  RenderTarget* layerTarget4x;  // 5120x5120 RGBA8: glyph drawing
  RenderTarget* layerTarget2x;  // 2560x2560 RGBA32F: 2:1 downsample, distance field
  RenderTarget* layerTarget1x;  // 1280x1280 RGBA32F: final resample, read back
};

// Renders one item through the three scratch targets and writes its
// 1280x1280 RGBA float pixels to `destination`.
void renderTextItem(const TextItem& item, const TextLayerTargets& targets, float* destination);
