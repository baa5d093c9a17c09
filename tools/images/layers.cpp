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

LayerSet generateLayers(const std::string& dataDir) {
  FontLibrary fonts;
  LayerSet layers;

  HullAtlas atlas = parseHullAtlas(readSource(dataDir + "/hull_atlas.txt"));
  HullCanvas hull = paintHull(atlas, fonts);
  layers[0] = baseColourLayer(hull);
  layers[1] = materialLayer(hull);
  HeightField height{hull.width, hull.height, {}};
  height.h.reserve(hull.texels.size());
  for (const HullTexel& t : hull.texels) height.h.push_back(t.height);
  layers[2] = normalsFromHeight(height);

  layers[3] = lightStripLayer();
  layers[4] = readoutLayer(fonts);

  std::map<int, Image> cards = renderCards(readSource(dataDir + "/cards.txt"), fonts);
  for (int layer = 5; layer <= 7; ++layer) {
    auto card = cards.find(layer);
    if (card == cards.end()) {
      throw std::runtime_error(dataDir + "/cards.txt: no card for layer " + std::to_string(layer));
    }
    layers[size_t(layer)] = std::move(card->second);
  }
  if (cards.size() != 3) throw std::runtime_error(dataDir + "/cards.txt: cards are layers 5, 6 and 7 only");
  return layers;
}

}  // namespace images
