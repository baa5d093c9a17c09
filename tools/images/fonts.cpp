// fontconfig lookup and FreeType rendering of set lines into masks.
#include "tools/images/fonts.h"

#include <cmath>
#include <stdexcept>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace images {

namespace {

// fontconfig lists several names per face ("Inter Display,Inter Display
// Light"); the face matches when any of them is the asked one.
bool hasValue(FcPattern* pattern, const char* object, const std::string& wanted) {
  FcChar8* value = nullptr;
  // Asking for an index past the last value returns something other than a match, which ends the
  // loop. The strings belong to the pattern and must not be freed here.
  for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; ++i) {
    if (wanted == reinterpret_cast<const char*>(value)) return true;
  }
  return false;
}

}  // namespace

std::string findFontFile(const FontSpec& spec) {
  // Loads a configuration of its own on every call, which is slow; FontLibrary::Impl::face keeps
  // the answers so each face is looked up once.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) throw std::runtime_error("fontconfig failed to initialise");
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(spec.family.c_str()));
  FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(spec.style.c_str()));
  // fontconfig expects both substitutions before a match; they fill in the configured rules and
  // the defaults the pattern leaves open.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  std::string file;
  // FcFontMatch returns the nearest font it has even when the family is not installed, so the
  // names must be compared before the file is accepted.
  if (match && hasValue(match, FC_FAMILY, spec.family) && hasValue(match, FC_STYLE, spec.style)) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
      // Copied into a string because path points into match, which is destroyed below.
      file = reinterpret_cast<const char*>(path);
    }
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  // Reached after all fontconfig objects are released, so throwing leaks nothing. An empty name
  // covers a missing match, a wrong name and a match without a file.
  if (file.empty()) {
    throw std::runtime_error("font not found: \"" + spec.family + "\" style \"" + spec.style +
                             "\" (install the Debian package " +
                             (spec.package.empty() ? std::string("that ships it") : spec.package) +
                             ")");
  }
  return file;
}

// On an unknown word *align keeps its old value.
bool alignNamed(const std::string& word, Align* align) {
  if (word == "left") *align = Align::Left;
  else if (word == "centre") *align = Align::Centre;
  else if (word == "right") *align = Align::Right;
  else return false;
  return true;
}

std::u32string decodeUtf8(const std::string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Counts continuation bytes from the lead byte's high bits. A stray continuation byte, or a
    // lead of 0xF8 and above, gives -1 and is rejected.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + size_t(extra) >= text.size()) {
      throw std::runtime_error("invalid UTF-8 in \"" + text + "\"");
    }
    // The shifted mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07. For C3 A9, 0xC3 & 0x1F =
    // 3, and (3 << 6) | 0x29 = 0xE9.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      unsigned char n = static_cast<unsigned char>(text[i + size_t(k)]);
      if ((n & 0xC0) != 0x80) throw std::runtime_error("invalid UTF-8 in \"" + text + "\"");
      cp = (cp << 6) | (n & 0x3F);
    }
    out.push_back(cp);
    i += size_t(extra) + 1;
  }
  return out;
}

struct FontLibrary::Impl {
  FT_Library library = nullptr;
  std::map<std::string, FT_Face> faces;       // by file
  std::map<std::string, std::string> files;   // by "family/style"

  // Returns a cached face set to the style's size. Styles that resolve to the same file share one
  // FT_Face, so a later call with another size changes the face an earlier caller holds; finish
  // with one style before asking for the next.
  FT_Face face(const TextStyle& style) {
    std::string key = style.font.family + "/" + style.font.style;
    auto known = files.find(key);
    if (known == files.end()) known = files.emplace(key, findFontFile(style.font)).first;
    const std::string& file = known->second;
    auto it = faces.find(file);
    FT_Face f = nullptr;
    if (it != faces.end()) {
      f = it->second;
    } else {
      if (FT_New_Face(library, file.c_str(), 0, &f)) throw std::runtime_error("FreeType cannot open " + file);
      faces[file] = f;
    }
    // 72 dpi makes points equal pixels; 26.6 fixed point keeps fractional sizes.
    FT_Set_Char_Size(f, 0, FT_F26Dot6(std::lround(style.sizePx * 64.0f)), 72, 72);
    return f;
  }

  // Unhinted advance of a glyph in pixels.
  float advance(FT_Face f, FT_UInt glyph) {
    FT_Set_Transform(f, nullptr, nullptr);
    if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return 0.0f;
    // linearHoriAdvance is 16.16 fixed point, so 0x88000 means 8.5 px. Unlike the rounded advance,
    // it keeps the fraction.
    return float(f->glyph->linearHoriAdvance) / 65536.0f;
  }

  // Pen positions of every glyph, relative to the start of the line.
  std::vector<float> layout(FT_Face f, const TextStyle& style, const std::u32string& text, float* width) {
    std::vector<float> pens;
    float pen = 0.0f, end = 0.0f;
    for (size_t i = 0; i < text.size(); ++i) {
      // Spacing and kerning go in front of every glyph but the first, so none trails the line and
      // the width ends at the last advance. At 15 px, tracking of 0.10 em adds 1.5 px. Empty text
      // gives no pens and a width of 0.
      if (i > 0) {
        pen += style.trackingEm * style.sizePx;
        if (style.kerning) {
          auto k = style.kerning->find({text[i - 1], text[i]});
          if (k != style.kerning->end()) pen += k->second * style.sizePx;
        }
      }
      pens.push_back(pen);
      pen += advance(f, FT_Get_Char_Index(f, FT_ULong(text[i])));
      end = pen;
    }
    *width = end;
    return pens;
  }
};

FontLibrary::FontLibrary() : impl_(new Impl) {
  if (FT_Init_FreeType(&impl_->library)) throw std::runtime_error("FreeType failed to initialise");
}

FontLibrary::~FontLibrary() {
  // Faces belong to the library and have to be released before it.
  for (auto& entry : impl_->faces) FT_Done_Face(entry.second);
  FT_Done_FreeType(impl_->library);
}

float FontLibrary::measure(const TextStyle& style, const std::string& text) {
  FT_Face f = impl_->face(style);
  float width = 0.0f;
  impl_->layout(f, style, decodeUtf8(text), &width);
  return width;
}

void FontLibrary::draw(Mask& mask, const TextStyle& style, const std::string& text, float x,
                       float baselineY, Align align, float verticalScale, float opacity) {
  FT_Face f = impl_->face(style);
  std::u32string chars = decodeUtf8(text);
  float width = 0.0f;
  // Layout must finish before the loop below, as measuring advances resets the face's transform
  // and overwrites its single glyph slot.
  std::vector<float> pens = impl_->layout(f, style, chars, &width);
  float left = align == Align::Left ? x : align == Align::Centre ? x - width * 0.5f : x - width;

  for (size_t i = 0; i < chars.size(); ++i) {
    FT_UInt glyph = FT_Get_Char_Index(f, FT_ULong(chars[i]));
    // Index 0 is the font's missing-glyph box. Glyphs before it are already in the mask when this
    // throws.
    if (glyph == 0) {
      throw std::runtime_error("the face " + style.font.family + " " + style.font.style +
                               " has no glyph for a character of \"" + text + "\"");
    }
    float penX = left + pens[i];
    float ix = std::floor(penX), iy = std::floor(baselineY);
    // The fractional pen offset goes into the outline so glyphs sit at their
    // exact positions; FreeType's y axis points up, the mask's down.
    FT_Matrix scale{0x10000, 0, 0, FT_Fixed(std::lround(verticalScale * 65536.0f))};
    // Offsets are in 1/64 px: a pen at 10.25 gives ix = 10 and 16, and a baseline at 41.5 gives iy
    // = 41 and -32, half a pixel down.
    FT_Vector delta{FT_Pos(std::lround((penX - ix) * 64.0f)), FT_Pos(std::lround(-(baselineY - iy) * 64.0f))};
    FT_Set_Transform(f, &scale, &delta);
    if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) continue;
    if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL)) continue;
    const FT_Bitmap& bm = f->glyph->bitmap;
    int x0 = int(ix) + f->glyph->bitmap_left;
    // bitmap_top counts upwards from the baseline to the first row, hence the subtraction.
    int y0 = int(iy) - f->glyph->bitmap_top;
    for (unsigned row = 0; row < bm.rows; ++row) {
      // Rows lie pitch bytes apart, which need not equal the width.
      const unsigned char* src = bm.buffer + ptrdiff_t(row) * bm.pitch;
      for (unsigned col = 0; col < bm.width; ++col) {
        if (src[col]) mask.cover(x0 + int(col), y0 + int(row), opacity * float(src[col]) / 255.0f);
      }
    }
  }
  // The face is cached and shared, so the last glyph's scale and offset must not stay on it.
  FT_Set_Transform(f, nullptr, nullptr);
}

}  // namespace images
