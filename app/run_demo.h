// The show from start to end: display and context, loading, playing. The
// phases are separate so that the headless frame renderer can run the same
// start-up and then render chosen beats itself.
#pragma once
#include <cstdint>

struct LoadOptions;

// Display mode, window, hidden cursor, GL context, entry points; shows the
// window.
void openShowDisplay();
// Loads the music; when it cannot be played as it is, ends the process
// (exit code 1) with one line naming the file and the cause. The music must
// reach the end scene's start (`framesNeeded`, by default from the project
// data compiled in).
class MusicPlayer;
void loadShowMusic(MusicPlayer& player, const char* fileName);
void loadShowMusic(MusicPlayer& player, const char* fileName, uint32_t framesNeeded);
// The frames of music the compiled-in show plays before its end scene.
uint32_t framesToEndScene();
// Every load step of the table in app/load_steps.h, with the loading screen
// advancing after each. Tools may pass options for the load-time sequence
// (the show passes none).
void loadShow();
void loadShow(const LoadOptions& options);
// The first row of that table: the music, the outline fonts, the loading
// screen installed and its first step.
void loadMusicAndFonts(const LoadOptions& options);
// Resumes the paused music: from here on demo time advances.
void startShowClock();
// Stops the music and waits for its thread.
void stopShowClock();

// All of it: open, load, start, play until Escape or the end, stop.
void runDemo();
