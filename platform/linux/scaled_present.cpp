// Letterboxed presentation of the picture on a desktop-sized drawable.
#include "platform/linux/scaled_present.h"

#include "gl/gl_entry_table.h"

// Keeps the picture and drawable sizes and, where they differ, redraws the back buffer's picture
// through a texture with fixed-function GL. The calls have an order: setPicture before configure,
// which compares the two sizes, and both before apply, which sizes the texture from the picture on
// first use and then keeps it. apply needs a current context and puts program, texture and
// attribute state back afterwards.
void ScaledPresent::setPicture(int32_t width, int32_t height) {
  pictureWidth_ = width;
  pictureHeight_ = height;
}

void ScaledPresent::configure(int32_t, int32_t, int32_t drawableWidth, int32_t drawableHeight) {
  drawableWidth_ = drawableWidth;
  drawableHeight_ = drawableHeight;
  active_ = drawableWidth > 0 && drawableHeight > 0 &&
            (drawableWidth != pictureWidth_ || drawableHeight != pictureHeight_);
}

void ScaledPresent::apply() {
  if (!active_ || !glEntryPoints[9]) return;
  GLint program = 0, framebuffer = 0, activeUnit = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
  if (framebuffer != 0) glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glUseProgram(0);
  glActiveTexture(GL_TEXTURE0);
  // Framebuffer 0 is bound before this push, so the read-buffer setting saved here is the window's
  // own. The attribute stack covers neither the program nor the framebuffer binding, hence the
  // separate queries.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);

  // The copy must stay inside the back buffer. A 1024x768 drawable gives w = 1024 and h = 720; u
  // below is then 0.8, which keeps the uncopied columns out of the quad.
  int32_t w = pictureWidth_ < drawableWidth_ ? pictureWidth_ : drawableWidth_;
  int32_t h = pictureHeight_ < drawableHeight_ ? pictureHeight_ : drawableHeight_;
  if (!texture_) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pictureWidth_, pictureHeight_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glBindTexture(GL_TEXTURE_2D, texture_);
  glReadBuffer(GL_BACK);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);

  // Largest centred rectangle of the picture's aspect.
  float scale = static_cast<float>(drawableWidth_) / pictureWidth_;
  // Width is fitted first, height only if that overflows: 1280x720 on 2560x1080 starts at scale 2,
  // needing 1440 rows, so it drops to 1.5 and gives 1920x1080 with x0 = 320.
  if (pictureHeight_ * scale > drawableHeight_) scale = static_cast<float>(drawableHeight_) / pictureHeight_;
  float outW = pictureWidth_ * scale, outH = pictureHeight_ * scale;
  float x0 = (drawableWidth_ - outW) * 0.5f, y0 = (drawableHeight_ - outH) * 0.5f;

  // A scissor box would also limit the clear, which must blacken the bars.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glViewport(0, 0, drawableWidth_, drawableHeight_);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, drawableWidth_, 0, drawableHeight_, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  glColor3f(1, 1, 1);
  float u = static_cast<float>(w) / pictureWidth_, v = static_cast<float>(h) / pictureHeight_;
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0); glVertex2f(x0, y0);
  glTexCoord2f(u, 0); glVertex2f(x0 + outW, y0);
  glTexCoord2f(u, v); glVertex2f(x0 + outW, y0 + outH);
  glTexCoord2f(0, v); glVertex2f(x0, y0 + outH);
  glEnd();
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);

  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  glPopAttrib();
  glActiveTexture(static_cast<GLenum>(activeUnit));
  glUseProgram(static_cast<GLuint>(program));
  if (framebuffer != 0) glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
}
