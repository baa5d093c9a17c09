// The loading screen: installed as the load-step handler (no static
// initializer: start-up installs it after the fonts), so that every load
// step (one advanceLoading call) keeps the window responsive, draws the progress bar with the loading
// text over it and presents the frame. The step total is known in advance,
// so the bar fills exactly once; the first step opens with a black second
// and the last closes with one.
#pragma once
#include <cstdint>

#include "core/load_progress.h"

// Makes the loading screen the load-step and poll handler (the first row of
// the load-step table does, after the fonts exist).
void installLoadingScreen();

// One step of the loading screen (the installed load-step handler).
void advanceLoadingScreen();

// The window's waiting messages handled, Escape ending the show; the bar
// stays (the installed poll handler, between slices of a long step).
void pollLoadingScreen();

// Draws the frame of `step` (0-based) out of `total`; does not present it.
void drawLoadingFrame(uint32_t step, uint32_t total);

// The step total is loadingStepTotal() of app/load_steps.h.

// State and the presentation hooks (tests replace swap and sleep to watch
// the frames; the show uses the platform's).
struct LoadingScreenState {
  uint32_t loadingStep = 0;
  bool firstLoadingFrame = true;
  void (*swap)();
  void (*sleep)(uint32_t milliseconds);
};
extern LoadingScreenState loadingScreen;

extern const char LOADING_TEXT[];
