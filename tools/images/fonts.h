// Typesetting with system fonts: fontconfig finds a face by family and
// style, FreeType renders its unhinted outlines at sub-pixel pen positions
// into a coverage mask. Letter-spacing and pair kerning come from the caller
// (FreeType alone does not read the kerning of OpenType faces).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "tools/images/image.h"

namespace images {

struct FontSpec {
  std::string family;  // as fontconfig names it, e.g. "Inter Display"
  std::string style;   // e.g. "Extra Light"
  std::string package; // the Debian package that ships it, for the error message
};

// Kerning adjustments in em units, by pair of code points.
using KernPairs = std::map<std::pair<char32_t, char32_t>, float>;

struct TextStyle {
  FontSpec font;
  float sizePx = 16;       // em size in pixels
  float trackingEm = 0;    // added between letters, in em
  const KernPairs* kerning = nullptr;
};

enum class Align { Left, Centre, Right };

// "left", "centre" or "right"; false for any other word.
bool alignNamed(const std::string& word, Align* align);

// Resolves a face through fontconfig. Throws std::runtime_error when the best
// match is not the asked family and style, rather than drawing with a
// fallback face: the cards would silently change look.
std::string findFontFile(const FontSpec& spec);

std::u32string decodeUtf8(const std::string& text);

class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Width of the set line from the first pen position to the last glyph's
  // advance, without trailing letter-spacing (so centring is optical).
  float measure(const TextStyle& style, const std::string& text);

  // Renders `text` with its baseline at `baselineY`; x is the left edge, the
  // centre or the right edge per `align`. verticalScale squeezes or stretches
  // the glyphs vertically about the baseline. Coverage is multiplied by
  // opacity and laid over what the mask holds.
  void draw(Mask& mask, const TextStyle& style, const std::string& text, float x, float baselineY,
            Align align, float verticalScale = 1.0f, float opacity = 1.0f);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace images
