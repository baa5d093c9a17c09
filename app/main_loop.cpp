// The frame loop of the playing phase. It never sleeps and never measures
// wall-clock time: demo time is the music device's count of played samples,
// so a slow frame skips time instead of slowing the show down. The show ends
// when the end scene's start is reached or passed (the timeline) or when the
// music has played to its last frame.
#include "app/main_loop.h"

#include "audio/music_player.h"
#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "render/render_graph.h"
#include "timeline/timeline.h"

void stepShowFrame() {
  const uint32_t position = musicPlayer.position();
  // The music has played every frame it holds (a short or damaged file):
  // the clock stands still from here on, so the show ends.
  const int32_t held = musicPlayer.totalFrames();
  if (held > 0 && position >= static_cast<uint32_t>(held)) platformExit(0);
  stepShowFrameAt(beatsFromSamples(position));
}

void stepShowFrameAt(float beats) {
  demoTime = beats;
  updateTimeline(demoTime);
  ++frameIndex;
  ParamTable& params = EngineContext::instance().params;
  params.previousValues.assign(params.values);
}

void forgetFrameHistory() {
  EngineContext& context = EngineContext::instance();
  if (context.sceneGraph) context.sceneGraph->forgetHistory();
  if (context.postGraph) context.postGraph->forgetHistory();
  // No scene was active: the next frame activates its scene and is a camera
  // cut, so the motion blur and the reprojection read no motion from the
  // last frame rendered, and the time step is counted from 0 again.
  lastScene = nullptr;
  previousTime = 0.0f;
  // Grain, dither and the sub-pixel jitter follow the frame counter.
  frameIndex = 0;
}

void startFrameRun(double beat, bool afterWarmUp) {
  if (beat != 0.0 || !afterWarmUp) forgetFrameHistory();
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
