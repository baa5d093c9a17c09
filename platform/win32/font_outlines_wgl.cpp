// Outline fonts on Windows: CreateFontA selected into the screen's device
// context, then wglUseFontOutlinesA builds the display lists and metrics.
#include <windows.h>

#include "seam/font_outlines.h"

static_assert(sizeof(GlyphMetricsFloat) == sizeof(GLYPHMETRICSFLOAT), "metrics layout");

bool platformBuildFontOutlines(const char* faceName, int32_t weight, bool outline, uint32_t listBase,
                               GlyphMetricsFloat metrics[FONT_LIST_COUNT]) {
  HDC screenContext = GetDC(nullptr);  // kept for the life of the process
  HFONT font = CreateFontA(-12, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, faceName);
  SelectObject(screenContext, font);
  wglUseFontOutlinesA(screenContext, 0, FONT_GLYPH_COUNT, listBase, 0.0f, 0.0f,
                      outline ? WGL_FONT_LINES : WGL_FONT_POLYGONS, reinterpret_cast<LPGLYPHMETRICSFLOAT>(metrics));
  return true;
}
