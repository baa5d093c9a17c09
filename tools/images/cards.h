// The title, credits and end cards (layers 5 to 7): white type with alpha
// over transparent black, set from data/images/cards.txt.
//
// The post graph lays an image layer over the picture through the overlay of
// its depth-of-field pass, which maps screen row y to image row
// k * (y - 360) + 360 - 60 * offset with k = verticalScale * 720 / 1280
// (overlay scale 1, centre (0.5, 0.5), angle 0), and columns one to one.
// Cards are laid out in screen pixels and drawn through that mapping, so they
// appear undistorted for the `composite` values the file declares.
#pragma once

#include <map>
#include <string>

#include "tools/images/fonts.h"
#include "tools/images/image.h"
#include "tools/images/source_file.h"

namespace images {

struct CardComposite {
  float verticalScale = 16.0f / 9.0f;  // the overlay's vertical scale
  float offset = 0.0f;                 // the overlay's vertical offset
  float rowOf(float screenY) const {
    float k = verticalScale * float(kHeight) / float(kWidth);
    return k * (screenY - 0.5f * kHeight) + 0.5f * kHeight - 60.0f * offset;
  }
  float squeeze() const { return verticalScale * float(kHeight) / float(kWidth); }
};

// Renders every card of the file, by layer index. Throws std::runtime_error
// with the file and line for malformed records or a missing font.
std::map<int, Image> renderCards(const std::vector<SourceLine>& source, FontLibrary& fonts);

// White where the type or a few pixels around it has coverage (so filtering
// at the glyph edges blends towards white, not black), alpha = coverage,
// transparent black elsewhere.
Image cardFromMask(const Mask& mask);

}  // namespace images
