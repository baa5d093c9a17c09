// The emissive patterns of material mode 1 (layers 3 and 4): light on
// black, scaled by the mesh program's emission factor.
//   Layer 3, light strips: horizontal bands (segmented tube light, two rows
//   of windows, running-light dashes, chevrons, a dot matrix, level bars,
//   pinstripes), each repeating a whole number of times across the width;
//   black above and below, so the layer tiles in both directions.
//   Layer 4, readouts: text columns, bar graphs, a trace and a heading tape
//   that all repeat exactly every 720 rows, so the layer scrolls vertically
//   without a seam.
// Band and column positions are listed in data/images/README.md.
#pragma once

#include "tools/images/fonts.h"
#include "tools/images/image.h"

namespace images {

Image lightStripLayer();
Image readoutLayer(FontLibrary& fonts);

// The monospace face of the readouts.
FontSpec readoutFont();

}  // namespace images
