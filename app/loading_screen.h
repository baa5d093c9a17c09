// The loading screen: installed as the load-step handler, so that every load
// step (one advanceLoading call) keeps the window responsive, draws the progress bar with the loading
// text over it and presents the frame. The step total is known in advance,
// so the bar fills exactly once; the first step opens with a black second
// and the last closes with one.
#pragma once
#include <cstdint>

#include "core/load_progress.h"

// One step of the loading screen (the installed load-step handler).
void advanceLoadingScreen();

// Serves the waiting messages while loading (the installed serve handler):
// a quit ends the process at once. Every step serves them first, and long
// steps between their slices.
void serveLoadingMessages();

// Draws the frame of `step` (0-based) out of `total`; does not present it.
void drawLoadingFrame(uint32_t step, uint32_t total);

// 29 + environment maps + 2 x scenes + text items: one step after the
// fonts, one per shader program, per capture, per scene twice, per layer.
uint32_t loadingStepTotal();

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
