// frame_renderer: the show's whole start-up headless (SDL offscreen, loading
// screen included, the manual music clock in place of the device), then
// PNGs of the screen picture at chosen beats or for every frame of a beat
// range. A still is rendered after the `settle` frames that lead up to it at
// the frame rate, so the temporal and feedback passes have settled; each
// still's settling run and the range start afresh (forgetFrameHistory), so
// a picture does not depend on what the process rendered before it. Prints
// the load time split into its phases and the time per rendered frame.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/load_sequence.h"
#include "app/load_tables.h"
#include "app/loading_screen.h"
#include "app/main_loop.h"
#include "app/project_reader.h"
#include "app/run_demo.h"
#include "audio/music_player.h"
#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "core/param_table.h"
#include "devkit/environment_cache.h"
#include "devkit/frame_capture.h"
#include "gl/gl_entry_table.h"
#include "seam/window.h"
#include "render/pass_profiler.h"
#include "render/render_graph.h"
#include "timeline/param_slots.h"
#include "timeline/scene.h"
#include "tools/frame_renderer/frame_options.h"
#include "devkit/load_timer.h"
#include "tools/option_checks.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int32_t kDiagnosticViewSlot = SLOT_DIAGNOSTIC_VIEW;

struct FrameClock {
  double totalMs = 0.0;
  int frames = 0;
};

// The view selector is re-evaluated every frame from the parameter's initial
// value, so that is where a chosen view has to go.
bool setDiagnosticView(float view) {
  ParamTable& params = EngineContext::instance().params;
  for (int32_t i = 0; i < params.descriptors.count; ++i) {
    ParamDescriptor& d = params.descriptor(i);
    if (d.firstSlot <= kDiagnosticViewSlot && kDiagnosticViewSlot < d.firstSlot + d.componentCount) {
      d.initialValues.items[kDiagnosticViewSlot - d.firstSlot] = view;
      return true;
    }
  }
  return false;
}

void timedFrame(float beat, FrameClock& clock) {
  Clock::time_point start = Clock::now();
  renderFrameAt(beat);
  glFinish();
  clock.totalMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  ++clock.frames;
}

std::string stillName(float beat) {
  char name[64];
  if (beat == static_cast<float>(static_cast<int>(beat))) {
    std::snprintf(name, sizeof name, "beat_%03d.png", static_cast<int>(beat));
  } else {
    std::snprintf(name, sizeof name, "beat_%07.3f.png", beat);
  }
  return name;
}

// The first beat the show cannot be rendered at: the end scene's start (it
// ends the process) or the music's end (the clock stops there), whichever
// comes first; a large number when neither exists.
float firstBeatPastTheShow() {
  float limit = 1e30f;
  const DynArray<Scene*>& scenes = EngineContext::instance().scenes;
  for (int32_t i = 0; i < scenes.count; ++i) {
    if (scenes.items[i]->enabled && scenes.items[i]->endsShow() && scenes.items[i]->clip.start < limit) {
      limit = scenes.items[i]->clip.start;
    }
  }
  if (musicPlayer.totalFrames() > 0) {
    const float musicEnd = beatsFromSamples(static_cast<uint32_t>(musicPlayer.totalFrames()));
    if (musicEnd < limit) limit = musicEnd;
  }
  return limit;
}

// The output folder exists (it is made if need be) and takes files.
bool prepareOutputFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder)) {
    std::fprintf(stderr, "frame_renderer: cannot make the output folder %s: %s\n", folder.c_str(),
                 error ? error.message().c_str() : "not a folder");
    return false;
  }
  std::string why;
  if (!folderIsWritable(folder, why)) {
    std::fprintf(stderr, "frame_renderer: %s\n", why.c_str());
    return false;
  }
  return true;
}

bool writeAndReport(const FrameOptions& o, const std::string& name, float beat) {
  Picture picture = readScreen(o.width, o.height);
  std::string path = (std::filesystem::path(o.outputDir) / name).string();
  std::string error;
  bool written = writePng(path, picture, &error);
  PictureStats s = measure(picture);
  std::printf("%s  beat %.3f  mean rgb (%.1f, %.1f, %.1f)  luma deviation %.1f  black %.1f%%%s\n", path.c_str(), beat,
              s.mean[0], s.mean[1], s.mean[2], s.deviation, 100.0 * s.blackShare, written ? "" : "  NOT WRITTEN");
  if (!written) std::fprintf(stderr, "frame_renderer: %s\n", error.c_str());
  return written;
}

void printProfile(const char* name, const PassProfiler& profiler) {
  std::printf("%s graph, GPU ms per node over %d frames:", name, profiler.frames());
  for (int32_t i = 1; i < profiler.nodeCount(); ++i) std::printf(" %d:%.2f", i, profiler.milliseconds(i));
  std::printf("  total %.2f\n", profiler.totalMilliseconds());
}
}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // progress shows while it runs
  FrameOptions o;
  if (!parseFrameOptions(argc, argv, o)) return 2;
  if (o.help) return 0;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  platformSetProgramName("frame_renderer");
  // Checked before the minutes of loading: the beats against the end
  // scene's start in the project data (the music is checked at load to last
  // that long), the loading step against the step total.
  const float showEnd = endSceneStart(embeddedProject());
  if (showEnd >= 0.0f) {
    const float lastRangeBeat = o.range ? o.rangeEnd - BEATS_PER_SECOND / o.fps : 0.0f;
    if (o.range && !beatInShow("frame_renderer", "--range's last frame at beat", lastRangeBeat, showEnd)) return 2;
    for (float beat : o.beats) {
      if (!beatInShow("frame_renderer", "beat", beat, showEnd)) return 2;
    }
  }
  if (o.loadingStep > 0 && static_cast<uint32_t>(o.loadingStep) > loadingStepTotal()) {
    std::fprintf(stderr, "frame_renderer: bad value for --loading-step: %d (the loading screen has %u steps)\n",
                 o.loadingStep, loadingStepTotal());
    return 2;
  }
  if (!prepareOutputFolder(o.outputDir)) return 1;
  o.outputDir = std::filesystem::absolute(o.outputDir).string();
  if (!o.cacheDir.empty()) o.cacheDir = std::filesystem::absolute(o.cacheDir).string();
  // music.ogg and meshes.dat are read from the working directory.
  if (chdir(o.dataDir.c_str()) != 0) {
    std::fprintf(stderr, "frame_renderer: cannot enter %s\n", o.dataDir.c_str());
    return 2;
  }

  prepareManualShow(o.width, o.height);
  const std::string loadingPath = (std::filesystem::path(o.outputDir) / "loading.png").string();
  startLoadTimer(static_cast<uint32_t>(o.loadingStep), loadingPath.c_str(), o.width, o.height);
  openShowDisplay();
  watchGlErrors();
  LoadOptions load;
  load.warmUp = o.warmUp;
  useEnvironmentCache(load, EnvironmentCache(o.cacheDir));
  loadShow(load);
  EngineContext& context = EngineContext::instance();
  LoadTimes t = finishLoadTimer();
  std::printf("load %.2f s: %s; %u of %u loading steps%s%s\n", t.total, describeLoadTimes(t).c_str(), t.steps,
              loadingStepTotal(), environmentMapsFromCache() ? "; environment maps from the cache" : "",
              load.warmUp ? "" : "; warm-up renders skipped");
  if (!t.pictureError.empty()) {
    std::fprintf(stderr, "frame_renderer: %s\n", t.pictureError.c_str());
    stopShowClock();
    return 1;
  }

  // A beat at or past the end would end the process without a picture.
  const float pastTheShow = firstBeatPastTheShow();
  float latest = o.range ? o.rangeEnd - BEATS_PER_SECOND / o.fps : 0.0f;
  for (float beat : o.beats) latest = beat > latest ? beat : latest;
  if (latest >= pastTheShow) {
    std::fprintf(stderr, "frame_renderer: beat %.3f is at or past the show's end (beat %.3f)\n", latest, pastTheShow);
    stopShowClock();
    return 1;
  }
  if (o.view != 0.0f && !setDiagnosticView(o.view)) {
    std::fprintf(stderr, "frame_renderer: no diagnostic view slot\n");
    stopShowClock();
    return 1;
  }
  PassProfiler* sceneProfiler = nullptr;
  PassProfiler* postProfiler = nullptr;
  if (o.profile && context.sceneGraph && context.postGraph) {
    sceneProfiler = new PassProfiler(context.sceneGraph->nodeCount());
    postProfiler = new PassProfiler(context.postGraph->nodeCount());
    context.sceneGraph->profiler = sceneProfiler;
    context.postGraph->profiler = postProfiler;
  }

  const float beatsPerFrame = BEATS_PER_SECOND / o.fps;
  FrameClock clock;
  int failures = 0;
  auto frame = [&](float beat) {
    timedFrame(beat, clock);
    if (sceneProfiler) {
      sceneProfiler->collect();
      postProfiler->collect();
    }
  };
  if (o.range) {
    startFrameRun(o.rangeStart, load.warmUp);
    int index = 0;
    for (float beat = o.rangeStart; beat < o.rangeEnd; beat = o.rangeStart + beatsPerFrame * ++index) {
      frame(beat);
      char name[64];
      std::snprintf(name, sizeof name, "frame_%05d.png", index);
      if (!writeAndReport(o, name, beat)) ++failures;
      presentFrame();
    }
  }
  for (float beat : o.beats) {
    // Each still's settling run starts afresh, so its bytes depend neither
    // on the stills and range rendered before it nor on the warm-up.
    forgetFrameHistory();
    for (int k = o.settle; k > 0; --k) {
      float lead = beat - beatsPerFrame * static_cast<float>(k);
      frame(lead < 0.0f ? 0.0f : lead);
      presentFrame();
    }
    // With --profile each still also reports its own GPU time, so the
    // worst frame of a set shows beside the means printed at the end.
    const double sceneBefore = sceneProfiler ? sceneProfiler->totalMilliseconds() * sceneProfiler->frames() : 0.0;
    const double postBefore = postProfiler ? postProfiler->totalMilliseconds() * postProfiler->frames() : 0.0;
    frame(beat);
    if (sceneProfiler) {
      std::printf("still %.3f GPU ms: scene %.2f post %.2f\n", beat,
                  sceneProfiler->totalMilliseconds() * sceneProfiler->frames() - sceneBefore,
                  postProfiler->totalMilliseconds() * postProfiler->frames() - postBefore);
    }
    if (!writeAndReport(o, stillName(beat), beat)) ++failures;
    presentFrame();
  }
  if (clock.frames > 0) {
    std::printf("%d frames at %dx%d: %.1f ms per frame\n", clock.frames, o.width, o.height,
                clock.totalMs / clock.frames);
  }
  if (sceneProfiler) {
    printProfile("scene", *sceneProfiler);
    printProfile("post", *postProfiler);
  }
  stopShowClock();
  if (!noGlTroubleSeen("frame_renderer")) return 1;
  return failures == 0 ? 0 : 1;
}
