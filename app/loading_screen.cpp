// The loading screen's frames: a band of 115 overlapping squares lit from
// the left as loading progresses, with the dark loading text over it that
// shows only against the lit squares.
#include "app/loading_screen.h"

#include "app/load_steps.h"
#include "core/demo_globals.h"
#include "core/scalar_math.h"
#include "gl/gl_entry_table.h"
#include "seam/window.h"
#include "text/outline_font.h"

const char LOADING_TEXT[] = "LOADING...  DECRUNCHING...  WRESTLING SHADERS... PRECALCING...";

LoadingScreenState loadingScreen = {0, true, platformSwapBuffers, platformSleep};

namespace {
void presentBlack() {
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  loadingScreen.swap();
}
}  // namespace

void installLoadingScreen() {
  setLoadStepHandler(advanceLoadingScreen);
  setLoadPollHandler(pollLoadingScreen);
}

void pollLoadingScreen() {
  // Escape (or any quit) while loading ends the show at once.
  for (PlatformMessage m; (m = platformTakeMessage()) != PlatformMessage::None;) {
    if (m == PlatformMessage::Quit) platformExit(0);
  }
}

void advanceLoadingScreen() {
  if (loadingScreen.firstLoadingFrame) {
    loadingScreen.firstLoadingFrame = false;
    presentBlack();
    loadingScreen.sleep(1000);
  }
  pollLoadingScreen();
  uint32_t total = loadingStepTotal();
  uint32_t step = loadingScreen.loadingStep++;
  drawLoadingFrame(step, total);
  loadingScreen.swap();
  if (loadingScreen.loadingStep == total) {
    setLoadPollHandler(nullptr);  // from here on the main loop takes the messages, and frames never wait
    loadingScreen.sleep(1000);
    for (int i = 0; i < 8; ++i) presentBlack();
  }
}

void drawLoadingFrame(uint32_t step, uint32_t total) {
  float progress = static_cast<float>(step) / static_cast<float>(total);
  glUseProgram(0);
  glPushMatrix();
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glViewport(0, (displayHeight - screenHeight) / 2, screenWidth, screenHeight);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glLineWidth(1.0f);
  // 1280 units wide, origin top left, y down.
  glOrtho(0.0, 1280.0, static_cast<float>(screenHeight) / static_cast<float>(screenWidth) * 1280.0f, 0.0, 0.0,
          1000.0);

  for (int32_t i = 0; i < 115; ++i) {
    float h = static_cast<float>(i) / 115.0f;
    float l = sine(3.1459f * h) * 0.25f + 0.75f;  // brightest mid-band
    if (h > progress) l = 0.0f;
    glColor3f(l, l, l);
    float x = static_cast<float>(7 * i);
    glBegin(GL_QUADS);
    glVertex2f(x + 244.0f, 349.0f);
    glVertex2f(x + 258.0f, 349.0f);
    glVertex2f(x + 258.0f, 363.0f);
    glVertex2f(x + 244.0f, 363.0f);
    glEnd();
  }

  // Dark glyphs on the band's baseline: they show against lit squares only.
  glColor3f(0.01f, 0.01f, 0.01f);
  glTranslatef(410.0f, 362.0f, 0.0f);
  glScalef(19.0f, -19.0f, 1.0f);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LINE_SMOOTH);
  arialOutline.drawString(LOADING_TEXT, false);
  glDisable(GL_BLEND);
  arialSolid.drawString(LOADING_TEXT, false);
  glPopMatrix();
}
