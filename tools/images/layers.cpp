// Generation of the eight layers from the data/images sources.
#include "tools/images/layers.h"

#include <stdexcept>

#include "tools/images/cards.h"
#include "tools/images/emissive.h"
#include "tools/images/fonts.h"
#include "tools/images/hull_atlas.h"
#include "tools/images/hull_paint.h"
#include "tools/images/normal_map.h"
#include "tools/images/source_file.h"

namespace images {

// Turns the sources in dataDir into the layer array. A full run goes through generateLayers, which
// hands one FontLibrary and one LayerSet to both source-file generators and fills slots 3 and 4
// directly. Each of those generators builds its results in locals and assigns slots only at the
// end, so a throw while parsing, painting or rendering leaves the caller's set as it was.
void generateHullLayers(const std::string& dataDir, FontLibrary& fonts, LayerSet& layers) {
  HullAtlas atlas = parseHullAtlas(readSource(dataDir + "/hull_atlas.txt"));
  HullCanvas hull = paintHull(atlas, fonts);
  HeightField height{hull.width, hull.height, {}};
  height.h.reserve(hull.texels.size());
  // Copied in texel order, so the row-major index in HeightField::at meets the same texel as
  // HullCanvas::at.
  for (const HullTexel& t : hull.texels) height.h.push_back(t.height);
  Image normals = normalsFromHeight(height);
  layers[0] = baseColourLayer(hull);
  layers[1] = materialLayer(hull);
  layers[2] = std::move(normals);
}

void generateCardLayers(const std::string& dataDir, FontLibrary& fonts, LayerSet& layers) {
  std::map<int, Image> cards = renderCards(readSource(dataDir + "/cards.txt"), fonts);
  for (int layer = 5; layer <= 7; ++layer) {
    if (cards.find(layer) == cards.end()) {
      throw std::runtime_error(dataDir + "/cards.txt: no card for layer " + std::to_string(layer));
    }
  }
  // Keys 5, 6 and 7 were all found above, so any other size means an extra layer.
  if (cards.size() != 3) throw std::runtime_error(dataDir + "/cards.txt: cards are layers 5, 6 and 7 only");
  for (int layer = 5; layer <= 7; ++layer) layers[size_t(layer)] = std::move(cards[layer]);
}

LayerSet generateLayers(const std::string& dataDir) {
  FontLibrary fonts;
  LayerSet layers;
  generateHullLayers(dataDir, fonts, layers);
  layers[3] = lightStripLayer();
  layers[4] = readoutLayer(fonts);
  generateCardLayers(dataDir, fonts, layers);
  return layers;
}

}  // namespace images
