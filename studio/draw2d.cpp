// Immediate-mode drawing for the strip and the overlay.
#include "studio/draw2d.h"

#include <vector>

#include "gl/gl_entry_table.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wshadow"
#include <stb_easy_font.h>
#pragma GCC diagnostic pop

namespace {
// Draws flat shapes, a texture and text with OpenGL's fixed-function pipeline, between one begin
// and its end. begin notes the bound objects in these variables, pushes the attribute and matrix
// stacks and sets up pixel coordinates; end puts it all back. There is one set of variables, so
// pairs can't be nested. The drawing functions count on blending being on and texturing off, and
// texture restores both after itself.
GLint savedProgram = 0, savedUnit = 0, savedArray = 0, savedBuffer = 0;
}

namespace draw2d {

void begin(int32_t width, int32_t height) {
  glGetIntegerv(GL_CURRENT_PROGRAM, &savedProgram);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &savedUnit);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &savedArray);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &savedBuffer);
  glUseProgram(0);
  glBindVertexArray(0);
  // With a buffer bound, glVertexPointer in text would take its address as an offset into that
  // buffer.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glActiveTexture(GL_TEXTURE0);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // Bottom and top are swapped so that y grows downwards: at height 600, y 0 is the top edge and y
  // 150 lands at 0.5 in clip space.
  glOrtho(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void end() {
  // The matrices are popped before glPopAttrib, which also restores the caller's matrix mode.
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
  glActiveTexture(static_cast<GLenum>(savedUnit));
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(savedBuffer));
  glBindVertexArray(static_cast<GLuint>(savedArray));
  glUseProgram(static_cast<GLuint>(savedProgram));
}

void rect(float x, float y, float w, float h, Rgba c) {
  glColor4f(c.r, c.g, c.b, c.a);
  glBegin(GL_QUADS);
  glVertex2f(x, y);
  glVertex2f(x + w, y);
  glVertex2f(x + w, y + h);
  glVertex2f(x, y + h);
  glEnd();
}

void line(float x0, float y0, float x1, float y1, Rgba c) {
  glColor4f(c.r, c.g, c.b, c.a);
  glBegin(GL_LINES);
  glVertex2f(x0, y0);
  glVertex2f(x1, y1);
  glEnd();
}

void texture(uint32_t name, float x, float y, float w, float h) {
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, name);
  glColor4f(1, 1, 1, 1);
  // Without blending the texture's alpha has no effect on the picture.
  glDisable(GL_BLEND);
  // The texture's rows are bottom-up.
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1); glVertex2f(x, y);
  glTexCoord2f(1, 1); glVertex2f(x + w, y);
  glTexCoord2f(1, 0); glVertex2f(x + w, y + h);
  glTexCoord2f(0, 0); glVertex2f(x, y + h);
  glEnd();
  glEnable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
}

float text(float x, float y, const char* s, Rgba c, float scale) {
  // A quad takes 4 vertices of 16 bytes, so 65536 bytes hold 1024 quads; text beyond that is cut
  // off.
  static std::vector<char> buffer(1 << 16);
  const int quads = stb_easy_font_print(0, 0, const_cast<char*>(s), nullptr, buffer.data(),
                                        static_cast<int>(buffer.size()));
  // The text was laid out at the origin, so scaling after the translation keeps its top left
  // corner at (x, y).
  glPushMatrix();
  glTranslatef(x, y, 0);
  glScalef(scale, scale, 1);
  glColor4f(c.r, c.g, c.b, c.a);
  glEnableClientState(GL_VERTEX_ARRAY);
  // Each vertex is three floats and four colour bytes; only x and y are read, and the colour comes
  // from glColor4f.
  glVertexPointer(2, GL_FLOAT, 16, buffer.data());
  glDrawArrays(GL_QUADS, 0, quads * 4);
  glDisableClientState(GL_VERTEX_ARRAY);
  glPopMatrix();
  return textWidth(s, scale);
}

float textWidth(const char* s, float scale) {
  return static_cast<float>(stb_easy_font_width(const_cast<char*>(s))) * scale;
}

}  // namespace draw2d
