// Start-up in its fixed order, then the main loop. Each load step of the
// other subsystems has its place here; the loading screen advances once per
// step, and the step total is known in advance so the bar fills exactly once.
#include "app/run_demo.h"

#include "core/demo_globals.h"
#include "gl/gl_entry_table.h"
#include "app/loading_screen.h"
#include "app/main_loop.h"
#include "audio/music_player.h"
#include "app/load_sequence.h"
#include "platform/window.h"
#include "shaders/driver_limits.h"
#include "shaders/shader_program_table.h"
#include "text/outline_font.h"
#include "app/timeline_start.h"
#include "timeline/timeline.h"

void openShowDisplay() {
  // Display mode, window, hidden cursor, GL context.
  platformOpenDisplay(screenWidth, displayHeight);
  fetchGlEntryPoints(platformGetProcAddress);
  checkDriverLimits();  // a driver below the programs' needs ends here, with the limit named
  platformShowWindow();
}

void loadShow() {
  // Without music the show runs silently and stays at beat 0.
  musicPlayer.load("music.ogg");
  createOutlineFonts();
  setLoadStepHandler(advanceLoadingScreen);  // every load step below draws the screen
  advanceLoading();  // the black second, then the first progress frame
  shaderPrograms.buildAll();  // the 28 shader programs, one loading step each
  initTimeline();  // scene kinds, project data, each scene's precalculation
  runLoadSequence();
}

void startShowClock() {
  musicPlayer.resume();
}

void stopShowClock() {
  musicPlayer.stop();
}

void runDemo() {
  openShowDisplay();
  loadShow();
  startShowClock();
  runMainLoop();
  stopShowClock();
}
