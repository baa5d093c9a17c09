// Building and drawing the outline fonts.
#include "text/outline_font.h"

#include "gl/gl_entry_table.h"
#include "core/heap.h"

namespace {
// Builds the show's fonts as display lists and draws strings with them. create needs a current GL
// context and has to run before any drawing, as it fills both the lists and the advances that
// centring uses.
const char* const kFaceNames[2] = {"Arial", "Corbel"};
}

OutlineFont arialSolid;
OutlineFont corbelSolid;
OutlineFont arialOutline;
OutlineFont corbelOutline;

void OutlineFont::create(int32_t faceIndex, int32_t weight, bool outlineForm) {
  listBase = glGenLists(FONT_LIST_COUNT);
  outline = outlineForm;
  platformBuildFontOutlines(kFaceNames[faceIndex], weight, outline, listBase, glyphMetrics);
}

void createOutlineFonts() {
  arialSolid.create(0, 900, false);
  corbelSolid.create(1, 900, false);
  arialOutline.create(0, 900, true);
  corbelOutline.create(1, 900, true);
}

float OutlineFont::stringAdvance(const char* text) const {
  float sum = 0.0f;
  for (const char* c = text; *c; ++c) sum += advance(static_cast<uint8_t>(*c));
  return sum;
}

void OutlineFont::drawString(const char* text, bool centred) const {
  if (!text) return;
  glPushMatrix();
  if (centred) glTranslatef(-0.5f * stringAdvance(text), 0.0f, 0.0f);
  glPushAttrib(GL_LIST_BIT);
  glListBase(listBase);
  // The list base turns each byte of the string into a list number. Nothing is translated between
  // glyphs here, so each list has to move the matrix on itself; the push and pop keep that
  // movement from the caller.
  glCallLists(static_cast<GLsizei>(stringLength(text)), GL_UNSIGNED_BYTE, text);
  glPopAttrib();
  glPopMatrix();
}

void OutlineFont::drawStringGradient(const char* text, float green) const {
  if (!text) return;
  float sum = stringAdvance(text);
  int32_t n = static_cast<int32_t>(stringLength(text));
  float pen = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    // Three characters get blue 0.25, 0.5 and 0.75, never 0 or 1. The last colour stays current
    // after the call.
    glColor3f(0.0f, green, static_cast<float>(i + 1) / static_cast<float>(n + 1));
    glPushMatrix();
    glTranslatef(pen - sum / 2.0f, 0.0f, 0.0f);
    glPushAttrib(GL_LIST_BIT);
    glListBase(listBase);
    glCallLists(1, GL_UNSIGNED_BYTE, text + i);
    glPopAttrib();
    glPopMatrix();
    // The pop discarded any movement made by the list, so pen carries the advance to the next
    // glyph.
    pen += advance(static_cast<uint8_t>(text[i]));
  }
}
