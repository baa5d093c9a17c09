// The frame loop: one waiting message per turn, and a frame only when the
// queue is empty. The hooks default to the platform and the show; tests
// replace them to observe the message-before-frame rule.
#pragma once
#include "platform/window.h"

struct MainLoopHooks {
  PlatformMessage (*takeMessage)();
  void (*renderFrame)();
};

// Renders one frame of the show: clock, timeline step, frame counter, the
// previous-values copy and the buffer swap.
void renderShowFrame();

// Runs until the quit request is taken.
void runMainLoop(const MainLoopHooks& hooks = MainLoopHooks{platformTakeMessage, renderShowFrame});
