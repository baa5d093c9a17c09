// Outline fonts on Linux: fontconfig finds the face by name (a metric-
// compatible substitute where the named face is missing, e.g. Liberation Sans
// for "Arial"), FreeType gives the outlines in font units, and the GLU
// tessellator turns the contours into filled polygons (or they become line
// loops). Curves are flattened into short segments; coordinates are divided
// by the face's units per em, so the em square is 1.0 as with
// wglUseFontOutlinesA.
#include <GL/gl.h>
#include <GL/glu.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdio>
#include <vector>

#include "seam/font_outlines.h"
#include "seam/window.h"

namespace {
// Windows-1252 code points of 0x80 … 0x9F (0 where the code is unassigned);
// every other code is its own Unicode code point.
const uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

uint32_t codePointOf(int32_t code) {
  if (code >= 0x80 && code <= 0x9F) return kCp1252High[code - 0x80];
  return static_cast<uint32_t>(code);
}

// fontconfig weights: 100 thin … 400 regular … 700 bold … 900 black.
int fontconfigWeight(int32_t weight) {
  if (weight >= 850) return FC_WEIGHT_BLACK;
  if (weight >= 750) return FC_WEIGHT_EXTRABOLD;
  if (weight >= 650) return FC_WEIGHT_BOLD;
  if (weight >= 550) return FC_WEIGHT_DEMIBOLD;
  if (weight >= 450) return FC_WEIGHT_MEDIUM;
  if (weight >= 350) return FC_WEIGHT_REGULAR;
  return FC_WEIGHT_LIGHT;
}

bool findFace(const char* faceName, int32_t weight, std::vector<char>& path, int& index) {
  if (!FcInit()) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName));
  FcPatternAddInteger(pattern, FC_WEIGHT, fontconfigWeight(weight));
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  bool found = false;
  FcChar8* file = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    for (const FcChar8* c = file; *c; ++c) path.push_back(static_cast<char>(*c));
    path.push_back(0);
    found = true;
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return found;
}

// One glyph's contours as polylines in em units.
struct Contours {
  std::vector<std::vector<GLdouble>> loops;  // x, y, 0 per point
  double scale = 1.0;
  double lastX = 0, lastY = 0;

  void point(double x, double y) {
    auto& loop = loops.back();
    loop.push_back(x * scale);
    loop.push_back(y * scale);
    loop.push_back(0.0);
    lastX = x;
    lastY = y;
  }
};

// Enough segments that a curve across the em square stays smooth at the
// sizes the show draws (up to about a tenth of the picture height).
constexpr int kCurveSegments = 10;

int moveTo(const FT_Vector* to, void* user) {
  auto* c = static_cast<Contours*>(user);
  c->loops.emplace_back();
  c->point(to->x, to->y);
  return 0;
}
int lineTo(const FT_Vector* to, void* user) {
  static_cast<Contours*>(user)->point(to->x, to->y);
  return 0;
}
int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* c = static_cast<Contours*>(user);
  double x0 = c->lastX, y0 = c->lastY;
  for (int i = 1; i <= kCurveSegments; ++i) {
    double t = static_cast<double>(i) / kCurveSegments, u = 1.0 - t;
    c->point(u * u * x0 + 2 * u * t * control->x + t * t * to->x, u * u * y0 + 2 * u * t * control->y + t * t * to->y);
  }
  return 0;
}
int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* c = static_cast<Contours*>(user);
  double x0 = c->lastX, y0 = c->lastY;
  for (int i = 1; i <= kCurveSegments; ++i) {
    double t = static_cast<double>(i) / kCurveSegments, u = 1.0 - t;
    double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    c->point(a * x0 + b * c1->x + d * c2->x + e * to->x, a * y0 + b * c1->y + d * c2->y + e * to->y);
  }
  return 0;
}

// Vertices the tessellator makes where contours cross live until the list
// is compiled (moving the outer vector keeps each vertex's storage).
std::vector<std::vector<GLdouble>>* combinedVertices = nullptr;

void APIENTRY tessBegin(GLenum type) { glBegin(type); }
void APIENTRY tessVertex(void* data) { glVertex3dv(static_cast<const GLdouble*>(data)); }
void APIENTRY tessEnd() { glEnd(); }
void APIENTRY tessCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out) {
  combinedVertices->push_back({coords[0], coords[1], coords[2]});
  *out = combinedVertices->back().data();
}

void emitFilled(GLUtesselator* tess, Contours& contours) {
  std::vector<std::vector<GLdouble>> combined;
  combinedVertices = &combined;
  gluTessBeginPolygon(tess, nullptr);
  for (auto& loop : contours.loops) {
    if (loop.size() < 9) continue;
    gluTessBeginContour(tess);
    for (size_t i = 0; i < loop.size(); i += 3) gluTessVertex(tess, &loop[i], &loop[i]);
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
  combinedVertices = nullptr;
}

void emitLines(Contours& contours) {
  for (auto& loop : contours.loops) {
    glBegin(GL_LINE_LOOP);
    for (size_t i = 0; i < loop.size(); i += 3) glVertex2d(loop[i], loop[i + 1]);
    glEnd();
  }
}
}  // namespace

bool platformBuildFontOutlines(const char* faceName, int32_t weight, bool outline, uint32_t listBase,
                               GlyphMetricsFloat metrics[FONT_LIST_COUNT]) {
  for (int32_t i = 0; i < FONT_LIST_COUNT; ++i) metrics[i] = GlyphMetricsFloat{};
  std::vector<char> path;
  int faceIndex = 0;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  bool usable = findFace(faceName, weight, path, faceIndex) && FT_Init_FreeType(&library) == 0 &&
                FT_New_Face(library, path.data(), faceIndex, &face) == 0 && FT_IS_SCALABLE(face);
  if (!usable) {
    std::fprintf(stderr, "%s: no outline face for \"%s\"; its text stays empty\n", platformProgramName(), faceName);
    for (int32_t code = 0; code < FONT_LIST_COUNT; ++code) {
      glNewList(listBase + code, GL_COMPILE);
      glEndList();
    }
    if (library) FT_Done_FreeType(library);
    return false;
  }
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  const double scale = 1.0 / face->units_per_EM;
  GLUtesselator* tess = gluNewTess();
  gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<void(APIENTRY*)()>(tessBegin));
  gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<void(APIENTRY*)()>(tessVertex));
  gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<void(APIENTRY*)()>(tessEnd));
  gluTessCallback(tess, GLU_TESS_COMBINE, reinterpret_cast<void(APIENTRY*)()>(tessCombine));
  gluTessNormal(tess, 0.0, 0.0, 1.0);
  FT_Outline_Funcs funcs = {moveTo, lineTo, conicTo, cubicTo, 0, 0};

  for (int32_t code = 0; code < FONT_LIST_COUNT; ++code) {
    glNewList(listBase + code, GL_COMPILE);
    uint32_t glyph = code < FONT_GLYPH_COUNT ? FT_Get_Char_Index(face, codePointOf(code)) : 0;
    // A character the face lacks stays empty with no advance.
    bool loaded = glyph != 0 && FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0 &&
                  face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
    if (loaded) {
      Contours contours;
      contours.scale = scale;
      FT_Outline_Decompose(&face->glyph->outline, &funcs, &contours);
      bool evenOdd = face->glyph->outline.flags & FT_OUTLINE_EVEN_ODD_FILL;
      gluTessProperty(tess, GLU_TESS_WINDING_RULE, evenOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
      if (outline) {
        emitLines(contours);
      } else {
        emitFilled(tess, contours);
      }
      const FT_Glyph_Metrics& m = face->glyph->metrics;
      GlyphMetricsFloat& g = metrics[code];
      g.blackBoxX = static_cast<float>(m.width * scale);
      g.blackBoxY = static_cast<float>(m.height * scale);
      g.originX = static_cast<float>(m.horiBearingX * scale);
      g.originY = static_cast<float>(m.horiBearingY * scale);
      g.cellIncX = static_cast<float>(face->glyph->advance.x * scale);
      g.cellIncY = 0.0f;
      glTranslatef(g.cellIncX, 0.0f, 0.0f);
    }
    glEndList();
  }
  gluDeleteTess(tess);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return true;
}
