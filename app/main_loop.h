// The frame loop: one waiting message per turn, and a frame only when the
// queue is empty. The hooks default to the platform and the show; tests
// replace them to observe the message-before-frame rule.
#pragma once
#include "seam/window.h"

struct MainLoopHooks {
  PlatformMessage (*takeMessage)();
  void (*renderFrame)();
};

// One frame of the show without presenting it: clock, timeline step, frame
// counter and the previous-values copy. Tools read the picture back here.
// Ends the process (code 0, display restored) once the music has played
// every frame it holds.
void stepShowFrame();
// The same frame at a time in beats given by the caller (the studio's
// transport) instead of the music position.
void stepShowFrameAt(float beats);
// For tools that jump in time (the show itself plays in order and never
// calls it): the next frame is rendered as the first frame after a load
// without the warm-up is, whatever was rendered before. The graphs forget
// their history (the temporal accumulation's and the feedback glow's), no
// scene was active, the previous frame's time is 0 and `frameIndex` is 0 (a
// tool may set it after this call).
void forgetFrameHistory();
// A tool's run of frames that starts at `beat`: forgetFrameHistory(),
// unless the run is the show's own start (beat 0 right after the warm-up),
// whose first frame blends the warm-up's picture in as the show's does.
void startFrameRun(double beat, bool afterWarmUp);
// stepShowFrame, then the buffer swap.
void renderShowFrame();

// Runs until the quit request is taken.
void runMainLoop(const MainLoopHooks& hooks = MainLoopHooks{platformTakeMessage, renderShowFrame});
