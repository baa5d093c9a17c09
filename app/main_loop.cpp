// The frame loop of the playing phase. It never sleeps and never measures
// wall-clock time: demo time is the music device's count of played samples,
// so a slow frame skips time instead of slowing the show down.
#include "app/main_loop.h"

#include "core/demo_globals.h"
#include "audio/music_player.h"
#include "core/engine_context.h"
#include "timeline/timeline.h"

void stepShowFrame() { stepShowFrameAt(beatsFromSamples(musicPlayer.position())); }

void stepShowFrameAt(float beats) {
  demoTime = beats;
  updateTimeline(demoTime);
  ++frameIndex;
  ParamTable& params = EngineContext::instance().params;
  params.previousValues.assign(params.values);
}

void renderShowFrame() {
  stepShowFrame();
  platformSwapBuffers();
}

void runMainLoop(const MainLoopHooks& hooks) {
  for (;;) {
    PlatformMessage message = hooks.takeMessage();
    if (message == PlatformMessage::Quit) return;
    if (message == PlatformMessage::Handled) continue;
    hooks.renderFrame();
  }
}
