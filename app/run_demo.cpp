// Start-up in its fixed order, then the main loop. Each load step of the
// other subsystems has its place here; the loading screen advances once per
// step, and the step total is known in advance so the bar fills exactly once.
#include "app/run_demo.h"

#include <cmath>
#include <cstdio>

#include "app/load_sequence.h"
#include "app/load_steps.h"
#include "app/loading_screen.h"
#include "app/main_loop.h"
#include "app/project_reader.h"
#include "app/timeline_start.h"
#include "audio/music_player.h"
#include "core/demo_globals.h"
#include "core/fatal.h"
#include "core/show_timing.h"
#include "gl/gl_entry_table.h"
#include "seam/window.h"
#include "shaders/driver_limits.h"
#include "shaders/shader_program_table.h"
#include "text/outline_font.h"
#include "timeline/timeline.h"

void openShowDisplay() {
  // Display mode, window, hidden cursor, GL context.
  platformOpenDisplay(screenWidth, displayHeight);
  fetchGlEntryPoints(platformGetProcAddress);
  checkDriverLimits();  // a driver below the programs' needs ends here, with the limit named
  platformShowWindow();
}

uint32_t framesToEndScene() {
  const float beat = endSceneStart(embeddedProject());
  return beat > 0.0f ? static_cast<uint32_t>(std::ceil(static_cast<double>(beat) * SAMPLES_PER_BEAT)) : 1;
}

// Music that cannot be played as it is ends the start-up before the loading
// screen, with the file and the cause: the music must last until the end
// scene starts, or the show would stand still short of its end.
void loadShowMusic(MusicPlayer& player, const char* fileName) { loadShowMusic(player, fileName, framesToEndScene()); }

void loadShowMusic(MusicPlayer& player, const char* fileName, uint32_t framesNeeded) {
  if (player.load(fileName, framesNeeded)) return;
  char line[256];
  std::snprintf(line, sizeof line, "cannot play the music %s: %s", fileName, player.loadFailure());
  fatalError(line);
}

void loadMusicAndFonts(const LoadOptions&) {
  loadShowMusic(musicPlayer, "music.ogg");
  createOutlineFonts();
  installLoadingScreen();  // every load step from here on draws the screen
  advanceLoading();        // the black second, then the first progress frame
}

void loadShow() { loadShow(LoadOptions{}); }

void loadShow(const LoadOptions& options) { runLoadSteps(0, LOAD_STEP_COUNT, options); }

void startShowClock() {
  musicPlayer.resume();
  // No sound device: the show plays silently on the monotonic clock.
  if (const char* failure = musicPlayer.deviceFailure()) {
    char line[256];
    std::snprintf(line, sizeof line, "no sound, the show plays silently: %s", failure);
    platformShowWarning(line);
  }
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
