// Outline glyphs of a system TrueType face as GL display lists, the way
// wglUseFontOutlinesA builds them: one list per character 0 to 254, flat
// glyphs in em units (the em square is 1.0, y up), filled polygons or line
// outlines, each list ending with a translation by the glyph's advance so a
// glCallLists over a string lays it out. Character codes are Windows-1252.
#pragma once
#include <cstdint>

// Mirrors GLYPHMETRICSFLOAT (all in em units).
struct GlyphMetricsFloat {
  float blackBoxX, blackBoxY;
  float originX, originY;
  float cellIncX, cellIncY;
};

constexpr int32_t FONT_LIST_COUNT = 256;
constexpr int32_t FONT_GLYPH_COUNT = 255;  // characters 0 to 254; 255 stays empty

// Fills lists listBase + 0 … 254 and metrics[0 … 254] for the face named
// `faceName` at `weight` (100 … 900). A face that cannot be found leaves
// every list empty and every metric zero, and says so once; a face that
// lacks a glyph leaves that character empty. Returns whether a face was used.
bool platformBuildFontOutlines(const char* faceName, int32_t weight, bool outline, uint32_t listBase,
                               GlyphMetricsFloat metrics[FONT_LIST_COUNT]);
