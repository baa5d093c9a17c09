// The eight layers of the show's image texture array, in embedding order:
//   0 hull base colour, 1 metallic (red) and roughness (green), 2 tangent-space
//   normals (all three one atlas, see hull_atlas.h), 3 and 4 emissive
//   patterns, 5 title card, 6 credits card, 7 end card.
#pragma once

#include <array>
#include <string>

#include "tools/images/image.h"

namespace images {

using LayerSet = std::array<Image, kLayerCount>;

// Generates every layer from the sources in dataDir (data/images). Throws
// std::runtime_error with a readable message on bad sources or missing fonts.
LayerSet generateLayers(const std::string& dataDir);

}  // namespace images
