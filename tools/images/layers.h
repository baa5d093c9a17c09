// The eight layers of the show's image texture array, in embedding order:
//   0 hull base colour, 1 metallic (red) and roughness (green), 2 tangent-space
//   normals (all three one atlas, see hull_atlas.h), 3 and 4 emissive
//   patterns, 5 title card, 6 credits card, 7 end card.
#pragma once

#include <array>
#include <string>

#include "tools/images/fonts.h"
#include "tools/images/image.h"

namespace images {

using LayerSet = std::array<Image, kLayerCount>;

// Generates every layer from the sources in dataDir (data/images). Throws
// std::runtime_error with a readable message on bad sources or missing fonts.
LayerSet generateLayers(const std::string& dataDir);

// The layers of one source file, for callers that regenerate only what a
// saved file changes: hull_atlas.txt makes layers 0, 1 and 2, cards.txt
// layers 5, 6 and 7 (3 and 4 come from code alone). Each writes its layers
// into `layers` and leaves the others as they are; both throw as
// generateLayers does, before any layer is written.
void generateHullLayers(const std::string& dataDir, FontLibrary& fonts, LayerSet& layers);
void generateCardLayers(const std::string& dataDir, FontLibrary& fonts, LayerSet& layers);

}  // namespace images
