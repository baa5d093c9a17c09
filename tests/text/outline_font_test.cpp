// Outline fonts against the face's own metrics and rasterized glyphs.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>

#include "app/loading_screen.h"
#include "devkit/gl_fixture.h"
#include "text/outline_font.h"

namespace {
// Draws strings with the global fonts into the back buffer, reads the pixels back and checks them
// against positions worked out from the glyph metrics. The fixture builds the fonts once for the
// suite, and drawAt() sets the state and clears to black before each drawing, so no drawing
// depends on the one before. faceAdvance() asks fontconfig and FreeType directly, as a second
// source for the advances. The last test runs in a child process, because it needs fonts built
// under another fontconfig setup.
class OutlineFontTest : public GlTest {
 protected:
  static void SetUpTestSuite() {
    GlTest::SetUpTestSuite();
    createOutlineFonts();
  }
  // Draws with `draw` at `em` pixels per em, baseline origin at (x, y) of
  // the 1280x720 default framebuffer (y up), white on black.
  template <typename Draw>
  void drawAt(float x, float y, float em, Draw draw) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glViewport(0, 0, 1280, 720);
    glUseProgram(0);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1280, 0, 720, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The scale applies to the vertices first and the move second: glyphs grow about their
    // baseline origin, then go to (x, y). The other way round, x = 200 at em = 400 would land at
    // 80000.
    glTranslatef(x, y, 0);
    glScalef(em, em, 1);
    glColor3f(1, 1, 1);
    draw();
  }
  static int redAt(int x, int y) { return readPixelsRgba8(x, y, 1, 1)[0]; }
};

// The advance of a character of the face fontconfig picks for Arial at
// weight 900, straight from FreeType, in em units.
float faceAdvance(uint32_t codePoint) {
  FcInit();
  // fontconfig counts weights on its own scale, where 210 is the black weight that fonts
  // themselves call 900.
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Arial:weight=210"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* file = nullptr;
  // The name still belongs to the matched pattern, so the pattern is destroyed only after FreeType
  // has opened the file.
  FcPatternGetString(match, FC_FILE, 0, &file);
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face face;
  FT_New_Face(library, reinterpret_cast<const char*>(file), 0, &face);
  // Without scaling no pixel size has to be set, and the advance comes in font units: 1366 in a
  // face of 2048 units per em gives 0.667.
  FT_Load_Char(face, codePoint, FT_LOAD_NO_SCALE);
  float advance = static_cast<float>(face->glyph->advance.x) / face->units_per_EM;
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return advance;
}
}  // namespace

TEST_F(OutlineFontTest, AdvancesAreTheFacesMetricsInEmUnits) {
  // The fonts are indexed by Windows-1252 byte, the face by Unicode. The two agree for ASCII and
  // 0xE9, but byte 0x80 is the euro sign U+20AC, so that row fails if bytes are taken for code
  // points.
  struct Case {
    uint8_t code;
    uint32_t codePoint;
  } cases[] = {{'A', 'A'}, {'i', 'i'}, {' ', ' '}, {'W', 'W'}, {0x80, 0x20AC}, {0xE9, 0xE9}};
  for (const Case& c : cases) {
    EXPECT_NEAR(arialSolid.advance(c.code), faceAdvance(c.codePoint), 1e-6f) << int(c.code);
    EXPECT_EQ(arialSolid.advance(c.code), arialOutline.advance(c.code));
  }
  EXPECT_GT(arialSolid.advance('W'), arialSolid.advance('i'));
  EXPECT_GT(arialSolid.glyphMetrics[static_cast<uint8_t>('A')].blackBoxY, 0.6f);  // cap height in em
  EXPECT_EQ(arialSolid.advance(0x81), 0.0f) << "unassigned in Windows-1252";
  EXPECT_EQ(arialSolid.advance(255), 0.0f);
  EXPECT_NEAR(arialSolid.stringAdvance("AB"), arialSolid.advance('A') + arialSolid.advance('B'), 1e-6f);
}

TEST_F(OutlineFontTest, FilledGlyphCoversItsInsideAndKeepsItsHole) {
  const float em = 400;
  const uint8_t o = 'O';
  const GlyphMetricsFloat& m = arialSolid.glyphMetrics[o];
  drawAt(200, 200, em, [] { arialSolid.drawString("O", false); });
  // Centre of the black box is the hole; the middle of the left stroke is ink.
  float cx = 200 + (m.originX + m.blackBoxX / 2) * em;
  // originY is the top edge of the black box, so its middle lies half a height lower. With originY
  // 0.73 and blackBoxY 0.75 this is 200 + 0.355 * 400 = 342.
  float cy = 200 + (m.originY - m.blackBoxY / 2) * em;
  EXPECT_EQ(redAt(static_cast<int>(cx), static_cast<int>(cy)), 0) << "hole";
  float strokeX = 200 + (m.originX + 0.05f * m.blackBoxX) * em;
  EXPECT_EQ(redAt(static_cast<int>(strokeX), static_cast<int>(cy)), 255) << "stroke";
  EXPECT_EQ(redAt(150, static_cast<int>(cy)), 0) << "outside";
}

TEST_F(OutlineFontTest, OutlineGlyphIsLinesOnly) {
  const float em = 400;
  const GlyphMetricsFloat& m = arialOutline.glyphMetrics[static_cast<uint8_t>('O')];
  drawAt(200, 200, em, [] { arialOutline.drawString("O", false); });
  float strokeMidX = 200 + (m.originX + 0.05f * m.blackBoxX) * em;
  float cy = 200 + (m.originY - m.blackBoxY / 2) * em;
  EXPECT_EQ(redAt(static_cast<int>(strokeMidX), static_cast<int>(cy)), 0) << "inside the stroke stays empty";
  auto row = readPixelsRgba8(150, static_cast<int>(cy), 400, 1);
  int lit = 0;
  for (size_t i = 0; i < row.size(); i += 4) lit += row[i] > 0;
  // The row crosses the outer and the inner contour on the left and again on the right. The upper
  // bound leaves room for lines a few pixels wide, but not for filled strokes.
  EXPECT_GE(lit, 4) << "four contour crossings";
  EXPECT_LT(lit, 30);
}

TEST_F(OutlineFontTest, Character255DrawsNothingAndDoesNotAdvance) {
  drawAt(100, 300, 200, [] { arialSolid.drawString("\xff\xff\xff", false); });
  auto all = readPixelsRgba8(0, 0, 1280, 720);
  int lit = 0;
  for (size_t i = 0; i < all.size(); i += 4) lit += all[i] > 0;
  EXPECT_EQ(lit, 0);
  // "\xffA" draws the A exactly where "A" draws it.
  drawAt(100, 300, 200, [] { arialSolid.drawString("\xff" "A", false); });
  auto withMark = readPixelsRgba8(0, 0, 1280, 720);
  drawAt(100, 300, 200, [] { arialSolid.drawString("A", false); });
  EXPECT_EQ(withMark, readPixelsRgba8(0, 0, 1280, 720));
}

TEST_F(OutlineFontTest, CentredStringsAndGradientBlueTellTheGlyph) {
  drawAt(640, 300, 200, [] { arialSolid.drawStringGradient("AB", 0.5f); });
  auto pixels = readPixelsRgba8(0, 0, 1280, 720);
  std::set<int> blues;
  int minX = 1280, maxX = 0;
  for (int i = 0; i < 1280 * 720; ++i) {
    if (pixels[i * 4 + 1] == 0) continue;  // no glyph
    EXPECT_EQ(pixels[i * 4 + 0], 0);
    EXPECT_NEAR(pixels[i * 4 + 1], 128, 1);
    // Glyph i of n carries (i + 1) / (n + 1) in blue: 255 / 3 = 85 for the A and 170 for the B.
    blues.insert(pixels[i * 4 + 2]);
    minX = std::min(minX, i % 1280);
    maxX = std::max(maxX, i % 1280);
  }
  EXPECT_EQ(blues, (std::set<int>{85, 170}));  // 1/3 and 2/3
  // Centred on x = 640 like drawString(text, true).
  float half = arialSolid.stringAdvance("AB") * 200 / 2;
  EXPECT_GE(minX, 640 - half - 1);
  EXPECT_LE(maxX, 640 + half + 1);
  auto gradient = pixels;
  drawAt(640, 300, 200, [] { arialSolid.drawString("AB", true); });
  auto plain = readPixelsRgba8(0, 0, 1280, 720);
  for (int i = 0; i < 1280 * 720; ++i) ASSERT_EQ(plain[i * 4] > 0, gradient[i * 4 + 1] > 0) << i;
}

TEST_F(OutlineFontTest, EmptyAndNullStringsDrawNothing) {
  for (const char* text : {"", static_cast<const char*>(nullptr)}) {
    drawAt(100, 300, 200, [text] {
      arialSolid.drawString(text, true);
      arialSolid.drawStringGradient(text, 1.0f);
    });
    auto all = readPixelsRgba8(0, 0, 1280, 720);
    int lit = 0;
    for (size_t i = 0; i < all.size(); i += 4) lit += all[i] > 0;
    EXPECT_EQ(lit, 0);
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    // A stack without open pushes has depth 1; a return between push and pop would leave 2.
    EXPECT_EQ(depth, 1);
  }
}

// Runs on the plain GL fixture, as OutlineFontTest would fill the fonts before FONTCONFIG_FILE is
// set. The threadsafe style starts the program anew for the child, so no fonts carry over from
// this process.
TEST_F(GlTest, WithoutAnyFontTheLoadingScreenStillRuns) {
  // A fresh process with a fontconfig that knows no font directory: every
  // list stays empty, the advances are 0 and the loading frames still draw.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit code tells what went wrong: 4 for a folder or config file that could not be made, 2
  // for a font that has advances, 3 for a wrong step count. The config file has to stay until
  // createOutlineFonts() returns, since fontconfig reads it during that call.
  EXPECT_EXIT(
      {
        // In a folder of its own, removed again before the result is known.
        char folder[] = "/tmp/outline_font_test.XXXXXX";
        if (!mkdtemp(folder)) std::exit(4);
        const std::string path = std::string(folder) + "/empty-fonts.conf";
        FILE* config = std::fopen(path.c_str(), "w");
        if (!config) std::exit(4);
        std::fputs("<?xml version=\"1.0\"?><fontconfig></fontconfig>\n", config);
        std::fclose(config);
        setenv("FONTCONFIG_FILE", path.c_str(), 1);
        createOutlineFonts();
        std::remove(path.c_str());
        rmdir(folder);
        bool empty = arialSolid.advance('A') == 0.0f && corbelOutline.advance('O') == 0.0f;
        loadingScreen.swap = [] {};
        loadingScreen.sleep = [](uint32_t) {};
        installLoadingScreen();
        for (int i = 0; i < 46; ++i) advanceLoading();
        std::exit(!empty ? 2 : loadingScreen.loadingStep != 46 ? 3 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}
