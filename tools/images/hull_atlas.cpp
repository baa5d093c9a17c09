// Reading and checking of the hull atlas table.
#include "tools/images/hull_atlas.h"

#include <stdexcept>

#include "tools/images/image.h"

namespace images {

// Turns the records of the atlas table into a HullAtlas and stops with an exception at the first
// one that breaks a rule. Each record is checked for its word count before its fields are read,
// then for its values, and is appended or stored by name. Regions are also compared with those
// accepted earlier. Marks and stripes refer to regions and materials by name, and a last pass
// resolves those names through the same two lookups later users call. The lookups return
// references into the atlas, so the atlas must outlive them.
const Region& HullAtlas::region(const std::string& name) const {
  for (const Region& r : regions)
    if (r.name == name) return r;
  throw std::runtime_error("hull atlas: no region '" + name + "'");
}

const Material& HullAtlas::material(const std::string& name) const {
  auto it = materials.find(name);
  if (it == materials.end()) throw std::runtime_error("hull atlas: no material '" + name + "'");
  return it->second;
}

namespace {

Wrap parseWrap(const SourceLine& line, const std::string& w) {
  if (w == "none") return Wrap::None;
  if (w == "x") return Wrap::X;
  if (w == "y") return Wrap::Y;
  // No return follows, so this relies on fail() never coming back.
  line.fail("wrap must be none, x or y, not '" + w + "'");
}

Align parseAlign(const SourceLine& line, const std::string& word) {
  Align align = Align::Centre;
  if (!alignNamed(word, &align)) line.fail("alignment must be left, centre or right, not '" + word + "'");
  return align;
}

void checkRegion(const SourceLine& line, const Region& r, const std::vector<Region>& before) {
  // With a 4 px gutter, x must stay within 4 to 1276 and y within 4 to 716; empty or reversed
  // rectangles fail as well.
  if (r.x0 - kGutterPx < 0 || r.y0 - kGutterPx < 0 || r.x1 + kGutterPx > kWidth ||
      r.y1 + kGutterPx > kHeight || r.width() <= 0 || r.height() <= 0) {
    line.fail("region '" + r.name + "' and its gutter must lie inside the 1280x720 image");
  }
  for (const Region& o : before) {
    // Gutters may touch but not overlap: a region ending at x1 = 100 allows a neighbour from x0 =
    // 108, since 104 <= 104. One separating side is enough.
    bool apart = r.x1 + kGutterPx <= o.x0 - kGutterPx || o.x1 + kGutterPx <= r.x0 - kGutterPx ||
                 r.y1 + kGutterPx <= o.y0 - kGutterPx || o.y1 + kGutterPx <= r.y0 - kGutterPx;
    if (!apart) line.fail("region '" + r.name + "' overlaps '" + o.name + "' or its gutter");
    if (o.name == r.name) line.fail("region '" + r.name + "' is defined twice");
  }
}

}  // namespace

HullAtlas parseHullAtlas(const std::vector<SourceLine>& source) {
  HullAtlas atlas;
  // Needed only while parsing, as each mark takes its own copy of the font's spec.
  std::map<std::string, FontSpec> fonts;
  for (const SourceLine& line : source) {
    const std::string& kind = line.words[0];
    if (kind == "region") {
      line.expectWords(7, "region <name> <x0> <y0> <x1> <y1> <none|x|y>");
      Region r{line.words[1], line.integerAt(2), line.integerAt(3), line.integerAt(4),
               line.integerAt(5), parseWrap(line, line.words[6])};
      checkRegion(line, r, atlas.regions);
      atlas.regions.push_back(r);
    } else if (kind == "material") {
      line.expectWords(7, "material <name> <r> <g> <b> <metallic> <roughness>");
      Material m{line.numberAt(2), line.numberAt(3), line.numberAt(4), line.numberAt(5), line.numberAt(6)};
      for (float v : {m.r, m.g, m.b, m.metallic, m.roughness})
        if (v < 0 || v > 1) line.fail("material values lie in [0, 1]");
      // A repeated material name replaces the earlier entry, whereas a repeated region is an
      // error.
      atlas.materials[line.words[1]] = m;
    } else if (kind == "font") {
      line.expectWords(5, "font <name> \"<family>\" \"<style>\" <debian package>");
      fonts[line.words[1]] = FontSpec{line.words[2], line.words[3], line.words[4]};
    } else if (kind == "mark") {
      line.expectWords(10, "mark <region> <font> <size px> <tracking em> <align> <x> <baseline> <material> \"<text>\"");
      // Fonts are resolved on the spot, so a font record has to come before the marks that use it,
      // unlike regions and materials. The style's kerning stays null, so marks are spaced by
      // tracking alone.
      auto font = fonts.find(line.words[2]);
      if (font == fonts.end()) line.fail("unknown font '" + line.words[2] + "'");
      HullMark m;
      m.region = line.words[1];
      m.style.font = font->second;
      m.style.sizePx = line.numberAt(3);
      m.style.trackingEm = line.numberAt(4);
      m.align = parseAlign(line, line.words[5]);
      m.x = line.numberAt(6);
      m.baseline = line.numberAt(7);
      m.material = line.words[8];
      m.text = line.words[9];
      atlas.marks.push_back(m);
    } else if (kind == "stripes") {
      line.expectWords(9, "stripes <region> <x0> <y0> <x1> <y1> <material> <material> <period px>");
      HullStripes s{line.words[1], line.numberAt(2), line.numberAt(3), line.numberAt(4),
                    line.numberAt(5), line.words[6], line.words[7], line.numberAt(8)};
      if (s.period <= 0) line.fail("the stripe period must be positive");
      atlas.stripes.push_back(s);
    } else {
      line.fail("unknown record '" + kind + "'");
    }
  }
  // References are checked once everything is read, so records may come in any order.
  for (const HullMark& m : atlas.marks) {
    // The results are dropped on purpose: the calls are made for the exception they throw on an
    // unknown name. That message gives the name but no line number.
    atlas.region(m.region);
    atlas.material(m.material);
  }
  for (const HullStripes& s : atlas.stripes) {
    atlas.region(s.region);
    atlas.material(s.first);
    atlas.material(s.second);
  }
  return atlas;
}

}  // namespace images
