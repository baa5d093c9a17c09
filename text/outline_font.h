// OutlineFont: a TrueType face as 256 display lists (characters 0 to 254;
// 255 is empty) plus the glyph metrics, drawn with the fixed-function
// pipeline in the current colour and matrices. Glyph geometry and advances
// are in em units; callers scale them with the modelview matrix.
#pragma once
#include <cstdint>

#include "seam/font_outlines.h"

struct OutlineFont {
  uint32_t listBase;
  GlyphMetricsFloat glyphMetrics[FONT_LIST_COUNT];
  bool outline;  // true: line outlines; false: filled polygons

  // faceIndex 0 is "Arial", 1 is "Corbel".
  void create(int32_t faceIndex, int32_t weight, bool outline);
  // Draws the string with its baseline origin at the current origin, or
  // centred on it horizontally. Null draws nothing.
  void drawString(const char* text, bool centred) const;
  // Draws the string centred, glyph i of n in colour (0, green, (i+1)/(n+1)).
  void drawStringGradient(const char* text, float green) const;

  float advance(uint8_t code) const { return glyphMetrics[code].cellIncX; }
  float stringAdvance(const char* text) const;
};

// The four fonts of the show, created in this order by createOutlineFonts.
extern OutlineFont arialSolid;
extern OutlineFont corbelSolid;
extern OutlineFont arialOutline;
extern OutlineFont corbelOutline;

void createOutlineFonts();
