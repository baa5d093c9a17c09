// Rendering and encoding the frames of an export.
#include "tools/video_export/render_export.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "app/load_sequence.h"
#include "app/load_tables.h"
#include "app/loading_screen.h"
#include "app/main_loop.h"
#include "app/run_demo.h"
#include "audio/music_player.h"
#include "audio/pcm_format.h"
#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "devkit/environment_cache.h"
#include "devkit/frame_capture.h"
#include "seam/window.h"
#include "timeline/scene.h"
#include "tools/video_export/export_finish.h"
#include "tools/video_export/export_plan.h"
#include "tools/video_export/media_writer.h"
#include "tools/video_export/progress_bar.h"
#include "tools/video_export/soundtrack.h"
#include "tools/video_export/stop_request.h"

namespace {
// The loading screen presents its frames without the black seconds, and a
// stop request while loading ends the process before any file is made.
void loadingSwap() {
  if (stopRequested()) {
    std::fprintf(stderr, "\nvideo_export: stopped while loading; nothing written\n");
    _exit(130);
  }
  platformSwapBuffers();
}
void noSleep(uint32_t) {}

// The show ends where its first end scene starts, or where the music runs out.
double loadedShowEndBeat() {
  EngineContext& context = EngineContext::instance();
  double endSceneStart = 0.0, lastSceneEnd = 0.0;
  bool found = false;
  for (int32_t i = 0; i < context.scenes.count; ++i) {
    Scene* scene = context.scenes.items[i];
    if (dynamic_cast<EndScene*>(scene) && (!found || scene->clip.start < endSceneStart)) {
      endSceneStart = scene->clip.start;
      found = true;
    }
    lastSceneEnd = std::max(lastSceneEnd, double(scene->clip.end));
  }
  return showEndBeat(found, endSceneStart, lastSceneEnd, musicPlayer.totalFrames());
}

void report(int fd, const char* text) {
  if (fd < 0) return;
  size_t n = std::strlen(text);
  while (n > 0) {
    ssize_t wrote = write(fd, text, n);
    if (wrote <= 0) return;
    text += wrote;
    n -= static_cast<size_t>(wrote);
  }
}

// The parent of a parallel export is told "maps" once every environment map
// is in the cache (restored from it, or captured and stored), so the other
// processes can start and restore them while this one still loads.
struct MapReport {
  bool (*restore)(EnvironmentMap&, int32_t) = nullptr;
  void (*store)(const EnvironmentMap&, int32_t) = nullptr;
  int fd = -1;
  int32_t done = 0;
} mapReport;

void mapDone() {
  if (++mapReport.done == environmentMapTableCount) report(mapReport.fd, "maps\n");
}
bool restoreAndReport(EnvironmentMap& map, int32_t index) {
  const bool restored = mapReport.restore(map, index);
  if (restored) mapDone();
  return restored;
}
void storeAndReport(const EnvironmentMap& map, int32_t index) {
  mapReport.store(map, index);
  mapDone();
}
}  // namespace

int renderExport(const ExportOptions& o) {
  Soundtrack music;
  std::string error;
  const bool withSound = !o.chunk;
  if (withSound && !loadSoundtrack("music.ogg", music, error)) {
    std::fprintf(stderr, "video_export: %s\n", error.c_str());
    return 1;
  }

  prepareManualShow(o.width, o.height);
  loadingScreen.swap = loadingSwap;
  loadingScreen.sleep = noSleep;
  if (!o.quiet) std::fprintf(stderr, "video_export: loading the show...\n");
  openShowDisplay();
  watchGlErrors();
  // The platform's own handlers for these signals tear the display down from
  // inside the handler (which can hang in a GL call); the export takes them
  // over to stop cleanly instead.
  installStopRequest();
  LoadOptions load;
  load.warmUp = o.warmUp;
  useEnvironmentCache(load, EnvironmentCache(o.cacheDir));
  if (load.restoreEnvironmentMap && load.storeEnvironmentMap && o.reportFd >= 0) {
    mapReport = MapReport{load.restoreEnvironmentMap, load.storeEnvironmentMap, o.reportFd, 0};
    load.restoreEnvironmentMap = restoreAndReport;
    load.storeEnvironmentMap = storeAndReport;
  }
  const auto loadStart = std::chrono::steady_clock::now();
  loadShow(load);
  if (!o.quiet) {
    std::fprintf(stderr, "video_export: loaded in %.1f s%s\n",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count(),
                 o.warmUp ? "" : " (warm-up renders skipped)");
  }

  const double end = loadedShowEndBeat();
  ExportSpan span{o.range ? o.rangeStart : 0.0, o.range ? std::min(o.rangeEnd, end) : end, o.fps};
  const int64_t frames = frameCount(span);
  if (frames <= 0) {
    std::fprintf(stderr, "video_export: the range holds no frame (the show ends at beat %.3f)\n", end);
    stopShowClock();
    return 1;
  }
  Chunk chunk{0, frames, 0};
  if (o.chunk) {
    std::vector<Chunk> chunks = splitIntoChunks(span, frames, o.chunkCount, o.leadIn);
    chunk = o.chunkIndex < static_cast<int>(chunks.size()) ? chunks[o.chunkIndex] : Chunk{frames, frames, 0};
  }
  char plan[128];
  std::snprintf(plan, sizeof plan, "plan %lld %lld %lld %lld\n", static_cast<long long>(chunk.firstFrame),
                static_cast<long long>(chunk.endFrame), static_cast<long long>(chunk.leadFrames),
                static_cast<long long>(frames));
  report(o.reportFd, plan);
  if (chunk.endFrame <= chunk.firstFrame) {
    stopShowClock();
    return 0;
  }

  // Every process of an export computes the same poster frame, so each
  // refuses a poster beat outside the export before any file is made.
  const int64_t posterFrame = o.poster ? frameNearestBeat(span, frames, o.posterBeat) : -1;
  if (o.poster && posterFrame < 0) {
    std::fprintf(stderr, "video_export: the poster beat %.3f is outside the export\n", o.posterBeat);
    stopShowClock();
    return 1;
  }
  MediaWriter writer;
  VideoSettings video{o.width, o.height, o.fps, o.codec, o.crf, o.preset.c_str()};
  AudioSettings audio{static_cast<int>(MUSIC_SAMPLE_RATE), music.channels, 320000};
  bool ok = writer.open(o.output, containerForPath(o.output)) && writer.addEncodedVideo(video) &&
            (!withSound || writer.addAudio(audio)) && writer.start();
  if (!ok) {
    std::fprintf(stderr, "video_export: %s\n", writer.error().c_str());
    stopShowClock();
    return 1;
  }
  bool posterFailed = false;
  const int64_t soundStart = audioStartSample(span, audio.sampleRate);
  int64_t soundDone = 0;
  ProgressBar progress(chunk.endFrame - chunk.firstFrame, !o.quiet);
  int64_t frame = chunk.firstFrame - chunk.leadFrames;
  // The first frame starts as a fresh start at its beat does (no history
  // from the warm-up or an environment capture), but for the show's own
  // start.
  startFrameRun(beatOfFrame(span, frame), o.warmUp);
  // Frame i of the export is the show's frame i wherever it is rendered:
  // the film grain, the dither and the sub-pixel jitter follow the frame
  // counter, so a chunk counts from its place in the export.
  frameIndex = static_cast<int32_t>(frame);
  for (; ok && frame < chunk.endFrame && !stopRequested(); ++frame) {
    musicPlayer.setManualClockSamples(clockSamplesForBeat(beatOfFrame(span, frame)));
    stepShowFrame();
    if (frame >= chunk.firstFrame) {
      Picture picture = readScreen(o.width, o.height);
      ok = writer.writePicture(picture.rgba.data(), frame);
      if (ok && withSound) {
        int64_t want = audioSampleCount(span, frame + 1, audio.sampleRate);
        std::vector<int16_t> slice = soundtrackSlice(music, soundStart + soundDone, want - soundDone);
        ok = writer.writeSound(slice.data(), want - soundDone);
        soundDone = want;
      }
      std::string posterError;
      if (ok && frame == posterFrame && !writePng(o.posterPath, picture, &posterError)) {
        std::fprintf(stderr, "\nvideo_export: %s\n", posterError.c_str());
        posterFailed = true;
      }
      progress.update(frame + 1 - chunk.firstFrame);
    }
    // The parent counts lead-in frames too: they take as long as the others.
    report(o.reportFd, "frame\n");
    presentFrame();
  }
  const int64_t written = writer.picturesWritten();
  progress.finish(written);
  // Pictures made past a GL error or a failed program are not the show's:
  // the file is not finished, so none is left under its name.
  const bool glClean = noGlTroubleSeen("video_export");
  ok = ok && glClean && writer.finish();
  stopShowClock();
  if (!ok) {
    if (!writer.error().empty()) std::fprintf(stderr, "video_export: %s\n", writer.error().c_str());
    return 1;
  }
  const bool stopped = written < chunk.endFrame - chunk.firstFrame;
  if (!o.chunk) {
    if (stopped) std::fprintf(stderr, "video_export: stopped; %s holds the first %lld frames\n", o.output.c_str(),
                              static_cast<long long>(written));
    if (!finishExport(o, span, written)) return 1;
  }
  if (posterFailed) return 1;
  return stopped ? 130 : 0;
}
