// Parsing and typesetting of the cards.
#include "tools/images/cards.h"

#include <algorithm>
#include <cmath>

namespace images {

namespace {

constexpr int kWhiteHaloPx = 2;

struct CardBook {
  CardComposite composite;
  std::map<std::string, FontSpec> fonts;
  std::map<std::string, KernPairs> kerning;  // by font name
  struct Style {
    TextStyle text;
    float opacity = 1;
  };
  std::map<std::string, Style> styles;
};

Align parseAlign(const SourceLine& line, const std::string& word) {
  Align align = Align::Centre;
  if (!alignNamed(word, &align)) line.fail("alignment must be left, centre or right, not '" + word + "'");
  return align;
}

// Horizontal hairline with box-filtered coverage on both axes.
void drawRule(Mask& mask, const CardComposite& comp, float x0, float x1, float y, float thickness,
              float opacity) {
  float top = comp.rowOf(y - thickness * 0.5f), bottom = comp.rowOf(y + thickness * 0.5f);
  for (int row = int(std::floor(top)); row <= int(std::floor(bottom)); ++row) {
    // Share of this pixel row inside the rule: with top 10.25 and bottom 11.5, row 10 gets 0.75
    // and row 11 gets 0.5. The clamp turns a row outside the span into 0.
    float vy = std::clamp(std::min(bottom, float(row + 1)) - std::max(top, float(row)), 0.0f, 1.0f);
    for (int col = int(std::floor(x0)); col <= int(std::floor(x1)); ++col) {
      float vx = std::clamp(std::min(x1, float(col + 1)) - std::max(x0, float(col)), 0.0f, 1.0f);
      if (vx * vy > 0) mask.cover(col, row, vx * vy * opacity);
    }
  }
}

}  // namespace

// Colour is white within kWhiteHaloPx of any coverage and black beyond, while alpha is the mask
// itself. Because the white reaches past the glyph edges, filtering between neighbouring pixels
// there mixes white with white, not with black.
Image cardFromMask(const Mask& mask) {
  // Separable dilation of "has coverage" by the halo radius.
  const int w = mask.width, h = mask.height;
  std::vector<uint8_t> rows(size_t(w) * size_t(h)), halo(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool any = false;
      // Looks at 5 columns, x - 2 to x + 2, some of which lie outside the picture at its borders,
      // so Mask::at has to accept such columns.
      for (int d = -kWhiteHaloPx; d <= kWhiteHaloPx && !any; ++d) any = mask.at(x + d, y) > 0.0f;
      rows[size_t(y) * size_t(w) + size_t(x)] = any;
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool any = false;
      for (int d = -kWhiteHaloPx; d <= kWhiteHaloPx && !any; ++d) {
        int yy = y + d;
        // rows is a flat array, so the bounds test must come before the index. Reading the row
        // pass here makes the halo a 5 by 5 square: a lone covered pixel at (10, 10) whitens 8 to
        // 12 both ways.
        any = yy >= 0 && yy < h && rows[size_t(yy) * size_t(w) + size_t(x)];
      }
      halo[size_t(y) * size_t(w) + size_t(x)] = any;
    }
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float white = halo[size_t(y) * size_t(w) + size_t(x)] ? 1.0f : 0.0f;
      img.at(x, y) = {white, white, white, mask.at(x, y)};
    }
  return img;
}

// Works in one pass and draws each text or rule as it is read, so a font must come before its kern
// and style records, and a style before its texts. A changed composite or style affects only the
// records after it.
std::map<int, Image> renderCards(const std::vector<SourceLine>& source, FontLibrary& fonts) {
  CardBook book;
  std::map<int, Mask> masks;
  // Points at the mask of the latest card record. std::map does not move its elements, so adding
  // cards keeps it valid.
  Mask* card = nullptr;
  for (const SourceLine& line : source) {
    const std::string& kind = line.words[0];
    if (kind == "composite") {
      line.expectWords(3, "composite <vertical scale> <vertical offset>");
      book.composite.verticalScale = line.numberAt(1);
      book.composite.offset = line.numberAt(2);
      if (book.composite.verticalScale <= 0) line.fail("the vertical scale must be positive");
    } else if (kind == "font") {
      line.expectWords(5, "font <name> \"<family>\" \"<style>\" <debian package>");
      book.fonts[line.words[1]] = FontSpec{line.words[2], line.words[3], line.words[4]};
    } else if (kind == "kern") {
      line.expectWords(4, "kern <font> <two letters> <em>");
      std::u32string pair = decodeUtf8(line.words[2]);
      if (!book.fonts.count(line.words[1])) line.fail("unknown font '" + line.words[1] + "'");
      if (pair.size() != 2) line.fail("a kerning pair is two letters");
      book.kerning[line.words[1]][{pair[0], pair[1]}] = line.numberAt(3);
    } else if (kind == "style") {
      line.expectWords(6, "style <name> <font> <size px> <tracking em> <opacity>");
      auto font = book.fonts.find(line.words[2]);
      if (font == book.fonts.end()) line.fail("unknown font '" + line.words[2] + "'");
      CardBook::Style style;
      style.text.font = font->second;
      style.text.sizePx = line.numberAt(3);
      style.text.trackingEm = line.numberAt(4);
      // The [] makes an empty table for a font without kern records. Its address stays valid as
      // the map grows, so pairs read after this style still reach it.
      style.text.kerning = &book.kerning[line.words[2]];
      style.opacity = line.numberAt(5);
      book.styles[line.words[1]] = style;
    } else if (kind == "card") {
      line.expectWords(2, "card <layer>");
      int layer = line.integerAt(1);
      // emplace would keep the old mask and the new records would draw over it, so a repeated
      // layer is refused first.
      if (masks.count(layer)) line.fail("card " + std::to_string(layer) + " is defined twice");
      card = &masks.emplace(layer, Mask(kWidth, kHeight)).first->second;
    } else if (kind == "text" || kind == "rule") {
      if (!card) line.fail("'" + kind + "' before the first 'card'");
      if (kind == "text") {
        line.expectWords(6, "text <style> <left|centre|right> <x> <baseline y> \"<text>\"");
        auto style = book.styles.find(line.words[1]);
        if (style == book.styles.end()) line.fail("unknown style '" + line.words[1] + "'");
        fonts.draw(*card, style->second.text, line.words[5], line.numberAt(3),
                   book.composite.rowOf(line.numberAt(4)), parseAlign(line, line.words[2]),
                   book.composite.squeeze(), style->second.opacity);
      } else {
        line.expectWords(6, "rule <x0> <x1> <y> <thickness> <opacity>");
        drawRule(*card, book.composite, line.numberAt(1), line.numberAt(2), line.numberAt(3),
                 line.numberAt(4), line.numberAt(5));
      }
    } else {
      line.fail("unknown record '" + kind + "'");
    }
  }
  std::map<int, Image> cards;
  // Done after the last line because the halo depends on the finished mask, with all texts and
  // rules of the card in it.
  for (auto& entry : masks) cards.emplace(entry.first, cardFromMask(entry.second));
  return cards;
}

}  // namespace images
