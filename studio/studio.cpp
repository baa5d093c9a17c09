// The studio's start-up, frame, reloads and keys. Drawing of the window
// (picture, strip, overlay, errors) is in studio_draw.cpp.
#include "studio/studio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "core/demo_globals.h"
#include "gl/gl_entry_table.h"
#include "app/main_loop.h"
#include "app/run_demo.h"
#include "audio/music_player.h"
#include "core/engine_context.h"
#include "core/load_progress.h"
#include "app/load_sequence.h"
#include "app/load_tables.h"
#include "render/environment_map.h"
#include "render/pass_profiler.h"
#include "render/render_graph.h"
#include "shaders/driver_limits.h"
#include "shaders/shader_program_table.h"
#include "studio/project_swap.h"
#include "studio/shader_reload.h"
#include "studio/ui_backend.h"
#include "app/project_reader.h"
#include "timeline/camera.h"
#include "timeline/param_slots.h"
#include "timeline/scene.h"
#include "timeline/timeline.h"
#include "timeline/track_eval.h"
#include "devkit/frame_capture.h"
#include "devkit/load_timer.h"
#include "tools/project_compiler/project_folder.h"

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;
constexpr int32_t kDiagnosticViewSlot = SLOT_DIAGNOSTIC_VIEW;
constexpr int32_t kCameraSlot = SLOT_CAMERA_POSITION;  // position, direction, up, field of view

Studio* activeStudio = nullptr;
// A map without a cache file is left cleared by the load and captured
// after the first picture, spread over frames: the start never waits for
// a capture.
bool captureAfterStart = false;
// Maps the studio captures over frames are not byte for byte the load's
// one-shot capture (studio frames run between the capture's steps and move
// the scene's temporal state), so they are kept under a key of their own:
// the frame renderer, the video export and the tests, which share the cache,
// only ever read maps captured the way the show captures them.
constexpr uint64_t kSteppedCaptureSalt = 0x5354455050454431ull;  // "STEPPED1"
uint64_t steppedCaptureKey(uint64_t key) { return key ^ kSteppedCaptureSalt; }
bool (*restoreFromLoadCache)(EnvironmentMap&, int32_t) = nullptr;
bool restoreOrLeave(EnvironmentMap& map, int32_t index) {
  if (!restoreFromLoadCache(map, index)) captureAfterStart = true;
  return true;
}

// While a capture step renders, the engine answers the window between its
// passes (the loader's poll): closing the window or Escape ends the studio
// there and then; other events wait for the main loop.
std::vector<PlatformEvent> heldEvents;
void pollDuringCapture() {
  for (PlatformEvent e = platformTakeEvent(); e.kind != PlatformEvent::None; e = platformTakeEvent()) {
    if (e.kind == PlatformEvent::Quit || (e.kind == PlatformEvent::Key && e.key == KEY_ESCAPE)) {
      if (activeStudio) activeStudio->finish();
      stopShowClock();
      platformExit(0);
    }
    heldEvents.push_back(e);
  }
}

// The parameter whose first slot is `slot`, or -1.
int32_t paramAtSlot(int32_t slot) {
  const ParamTable& params = EngineContext::instance().params;
  for (int32_t p = 0; p < params.descriptors.count; ++p)
    if (params.descriptors.items[p].firstSlot == slot) return p;
  return -1;
}

bool containsNoCase(const std::string& text, const std::string& part) {
  if (part.empty()) return true;
  auto lower = [](std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  return lower(text).find(lower(part)) != std::string::npos;
}

void normalize3(float* v) {
  const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (n > 0.0f) v[0] /= n, v[1] /= n, v[2] /= n;
}

void cross3(const float* a, const float* b, float* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// The text files of a folder.
std::set<std::string> filesOf(const std::string& dir, const char* extension) {
  std::set<std::string> out;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error))
    if (!extension || entry.path().extension() == extension) out.insert(entry.path().filename().string());
  return out;
}

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

Clock::time_point processStart = Clock::now();

// Milliseconds since the epoch on the wall clock: now, and a file's
// modification time.
double wallMs() {
  // File times are on the real-time clock, so the time from save to frame must be measured on it
  // too, not on the steady clock used elsewhere here.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

double modifiedMs(const std::string& path) {
  struct stat st {};
  // A file that is already gone counts as saved now, which keeps the reported delay short instead
  // of counting from 1970.
  if (stat(path.c_str(), &st) != 0) return wallMs();
  return static_cast<double>(st.st_mtim.tv_sec) * 1000.0 + static_cast<double>(st.st_mtim.tv_nsec) / 1e6;
}

// When the save that a reload takes happened: the file's time stamp, unless
// that lies far back (a file copied with its old time, or restored), when
// the studio's own seeing of it is the nearest true moment.
double saveMoment(double modified) {
  const double now = wallMs();
  return now - modified < 10000.0 ? modified : now;
}

std::string fileName(const std::string& path) { return fs::path(path).filename().string(); }
}  // namespace

// The latest Studio made is the active one; the destructor clears the pointer only if it still
// means this object.
Studio::Studio() { activeStudio = this; }
Studio::~Studio() {
  if (activeStudio == this) activeStudio = nullptr;
}

bool Studio::start(const StudioOptions& options) {
  const Clock::time_point begin = Clock::now();
  options_ = options;
  std::error_code error;
  launchDir_ = fs::current_path(error).string();
  for (std::string* dir : {&options_.dataDir, &options_.binDir, &options_.outputDir, &options_.cacheDir}) {
    if (!dir->empty()) *dir = fs::absolute(*dir, error).lexically_normal().string();
  }
  if (options_.outputDir.empty()) options_.outputDir = launchDir_;
  for (const char* sub : {"shaders", "project"}) {
    if (!fs::is_directory(fs::path(options_.dataDir) / sub)) {
      std::fprintf(stderr, "luminal-studio: %s/%s is not a folder (use --data <repository>/data)\n",
                   options_.dataDir.c_str(), sub);
      return false;
    }
  }
  if (chdir(options_.binDir.c_str()) != 0) {
    std::fprintf(stderr, "luminal-studio: cannot enter %s (music.ogg, meshes.dat)\n", options_.binDir.c_str());
    return false;
  }

  screenWidth = options_.width;
  screenHeight = options_.height;
  displayHeight = options_.height;
  platformOpenResizableWindow(options_.windowWidth, options_.windowHeight, "luminal-studio");
  fetchGlEntryPoints(platformGetProcAddress);
  checkDriverLimits();  // as the show: a driver below the programs' needs ends here
  platformShowWindow();
  ui::start();

  cache_ = EnvironmentCache(options_.cacheDir);
  const ProjectBlocks embedded = embeddedProject();
  startLoadTimer();  // also drops the loading screen's two black seconds
  LoadOptions load;
  load.warmUp = false;
  useEnvironmentCache(load, cache_);
  restoreFromLoadCache = load.restoreEnvironmentMap;
  load.restoreEnvironmentMap = restoreOrLeave;
  load.storeEnvironmentMap = nullptr;  // nothing is captured during the load
  loadShow(load);
  EngineContext& context = EngineContext::instance();
  const LoadTimes t = finishLoadTimer();
  std::printf("luminal-studio: loaded in %.2f s (%s%s)\n", t.total, describeLoadTimes(t).c_str(),
              captureAfterStart ? ", maps not in the cache" : t.seconds[LOAD_ENVIRONMENT_MAPS] < 1.0 ? ", maps from the cache" : "");

  // The studio never ends by reaching the end scene: it stops there.
  float end = 0.0f;
  std::vector<float> starts;
  for (int32_t s = 0; s < context.scenes.count; ++s) {
    Scene* scene = context.scenes.items[s];
    if (dynamic_cast<EndScene*>(scene)) {
      scene->enabled = 0;
      end = std::max(end, scene->clip.start);
    } else {
      starts.push_back(scene->clip.start);
      end = std::max(end, scene->clip.end);
    }
  }
  transport_ = std::make_unique<Transport>(end, starts);
  music_ = options_.music ? options_.music : &musicPlayer;
  music_->setMuted(true);
  musicLive_ = music_->totalFrames() > 0;
  environmentKey_ = environmentLoadKey();

  picture_.create(options_.width, options_.height);
  picture_.redirect(true);
  for (int32_t p = 0; p < SHADER_PROGRAM_COUNT; ++p) {
    std::vector<std::string> stages;
    const int32_t first = ShaderProgramTable::firstStage(p);
    for (int32_t st = 0; st < ShaderProgramTable::stageCounts[p]; ++st)
      stages.push_back(ShaderProgramTable::stages[first + st].source);
    runningStages_.push_back(std::move(stages));
  }
  // The music's envelope for the strip, eight buckets a beat.
  if (music_->totalFrames() > 0 && music_->samples()) {
    const int32_t channels = std::max(1, music_->channels());
    const size_t bucket = static_cast<size_t>(SAMPLES_PER_BEAT / 8.0f);
    const size_t frames = static_cast<size_t>(music_->totalFrames());
    for (size_t f0 = 0; f0 < frames; f0 += bucket) {
      float lo = 0.0f, hi = 0.0f;
      for (size_t f = f0; f < std::min(frames, f0 + bucket); f += 4) {
        const float v = static_cast<float>(music_->samples()[f * static_cast<size_t>(channels)]) / 32768.0f;
        lo = std::min(lo, v), hi = std::max(hi, v);
      }
      waveMin_.push_back(lo);
      waveMax_.push_back(hi);
    }
  }
  projectFiles_ = filesOf(options_.dataDir + "/project", ".txt");
  std::string editError;
  if (!edits_.open(options_.dataDir + "/project", editError))
    std::fprintf(stderr, "luminal-studio: %s (the project cannot be edited here)\n", editError.c_str());
  shaderFiles_ = filesOf(options_.dataDir + "/shaders", nullptr);

  // The folders may be newer than the build: take what differs.
  std::string compileError;
  if (project::compileProjectFolder(options_.dataDir + "/project", project_, blocks_, compileError)) {
    const bool same = blocks_.words.size() == embedded.wordCount && blocks_.floats.size() == embedded.floatCount &&
                      std::equal(blocks_.words.begin(), blocks_.words.end(), embedded.words) &&
                      std::equal(blocks_.floats.begin(), blocks_.floats.end(), embedded.floats,
                                 [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; });
    if (!same) {
      reloadProject();  // the craft follows it
    } else {
      reloadMesh();
    }
  } else {
    setErrors("project", {compileError});
  }
  std::set<std::string> changedFiles;
  const std::string shaderDir = options_.dataDir + "/shaders";
  for (int32_t p = 0; p < SHADER_PROGRAM_COUNT; ++p) {
    std::vector<std::string> sources;
    std::vector<std::vector<std::string>> files;
    std::string e;
    if (!programSourcesFromFolder(shaderDir, p, sources, files, e)) continue;
    const int32_t first = ShaderProgramTable::firstStage(p);
    for (size_t s = 0; s < sources.size(); ++s) {
      if (sources[s] != ShaderProgramTable::stages[first + static_cast<int32_t>(s)].source) {
        for (const std::string& f : files[s]) changedFiles.insert(f);
      }
    }
  }
  for (const std::string& f : changedFiles) reloadShaderFile(f);
  savedAtMs_ = 0.0;  // what the start took from the folders was not a save

  shaderWatcher_.watch(shaderDir, options_.pollFiles);
  projectWatcher_.watch(options_.dataDir + "/project", options_.pollFiles);
  // The image sources are optional: without them the images and the craft
  // stay the build's.
  if (fs::is_directory(options_.dataDir + "/images"))
    imageWatcher_.watch(options_.dataDir + "/images", options_.pollFiles);
  buildStrip();
  viewFirst_ = 0.0f;
  viewLast_ = transport_->end();
  loadBookmarks();
  checkRanges();
  if (captureAfterStart) {
    environmentStale_ = true;
    framesSinceChange_ = 0;
    std::printf("luminal-studio: the environment maps are not in the cache: captured after the first picture\n");
  }
  startSeconds_ = secondsSince(begin);
  (void)processStart;
  return true;
}

// The context's clip list begins with one clip per scene, in scene order, and the free clips
// follow. With 5 scenes, clip 7 is therefore entry 2 of the project's own clip list.
void Studio::buildStrip() {
  EngineContext& context = EngineContext::instance();
  sceneBlocks_.clear();
  clipBlocks_.clear();
  for (int32_t c = 0; c < context.clips.count; ++c) {
    const Clip& clip = *context.clips.items[c];
    StripBlock block;
    block.start = clip.start;
    block.end = clip.end;
    if (c < context.scenes.count) {
      // Names come from the compiled project folder. If that did not compile at start, the blocks
      // are labelled by number.
      block.label = c < static_cast<int32_t>(project_.scenes.size()) ? project_.scenes[static_cast<size_t>(c)].name
                                                                     : "scene " + std::to_string(c);
      sceneBlocks_.push_back(block);
    } else {
      const size_t i = static_cast<size_t>(c - context.scenes.count);
      block.label = i < project_.clips.size() ? project_.clips[i].name : "clip " + std::to_string(c);
      clipBlocks_.push_back(block);
    }
  }
  // Twelve lanes bound the strip's height at 16 + 16 + 12 * 11 + 4 = 168 pixels; further
  // overlapping clips share the last lane.
  strip_.clipLanes = packLanes(clipBlocks_, 12);
  strip_.firstBeat = 0.0f;
  strip_.lastBeat = transport_ ? transport_->end() : 1.0f;
  // The number of lanes may have changed the strip's height, and layoutWindow() returns early
  // while the window size looks the same.
  windowWidth_ = 0;  // lay out again
}

void Studio::layoutWindow() {
  // The panels place themselves each frame (studio_ui.cpp) from the size.
  int32_t w = 0, h = 0;
  platformDrawableSize(w, h);
  if (w <= 0 || h <= 0) w = options_.windowWidth, h = options_.windowHeight;
  windowWidth_ = w;
  windowHeight_ = h;
}

// Running each frame also brings the chosen view back after a project swap, which writes the
// initial values anew.
void Studio::applyView() {
  // The view selector is evaluated from its initial value every frame.
  ParamTable& params = EngineContext::instance().params;
  for (int32_t i = 0; i < params.descriptors.count; ++i) {
    ParamDescriptor& d = params.descriptor(i);
    // Finds the parameter whose slots include the selector. With first slot 38 and 4 components,
    // slot 40 would be its component 2.
    if (d.firstSlot <= kDiagnosticViewSlot && kDiagnosticViewSlot < d.firstSlot + d.componentCount) {
      d.initialValues.items[kDiagnosticViewSlot - d.firstSlot] = static_cast<float>(view_);
      return;
    }
  }
}

void Studio::frame(double seconds) {
  pollReloads();
  followMusic(seconds);
  // Frames per second over the last second or more of wall-clock time.
  fpsSeconds_ += seconds;
  ++fpsFrames_;
  if (fpsSeconds_ >= 1.0) {
    fps_ = fpsFrames_ / fpsSeconds_;
    fpsSeconds_ = 0.0;
    fpsFrames_ = 0;
  }
  applyView();
  layoutWindow();
  if (freeCamera_.on) applyFreeCamera();
  // After a seek, scrub or loop wrap the temporal passes would blend the
  // old beat's picture into the new one.
  if (transport_->takeJump()) forgetFrameHistory();
  stepShowFrameAt(transport_->beat());
  if (freeCameraClip_ && freeCamera_.on) --EngineContext::instance().clips.count;  // it was pushed last
  if (savedAtMs_ > 0.0) {
    // The first frame that shows a reload: from the save to its picture.
    glFinish();
    lastReload_.saveToFrameMs = wallMs() - savedAtMs_;
    lastReload_.shown = true;
    savedAtMs_ = 0.0;
    std::printf("luminal-studio: %s saved to frame in %.0f ms\n", lastReload_.what.c_str(), lastReload_.saveToFrameMs);
  }
  video_.poll();
  if (overlay_ && sceneProfiler_) {
    sceneProfiler_->collect();
    postProfiler_->collect();
    if (sceneProfiler_->frames() > 30) {
      sceneProfiler_->reset();
      postProfiler_->reset();
    }
  }
  drawWindow();
  if (windowShotPending_) writeWindow();
  ++framesSinceChange_;
  // After a change the new picture comes first; the capture follows, one
  // step a frame.
  if (capture_.active()) {
    stepCapture();
  } else if (environmentStale_ && framesSinceChange_ > 1) {
    recaptureEnvironment();
  }
}

void Studio::stepCapture() {
  const Clock::time_point now = Clock::now();
  ++captureFrames_;
  picture_.redirect(false);
  setLoadPollHandler(pollDuringCapture);
  const std::string stepName = capture_.nextStepName();
  const bool finished = capture_.step();
  // The step's work done before the studio's own frame: the longest step is
  // how long the window can stay unanswered between two of its frames.
  glFinish();
  const double step = secondsSince(now);
  if (step > longestCaptureStep_) {
    longestCaptureStep_ = step;
    longestCaptureStepName_ = stepName;
  }
  setLoadPollHandler(nullptr);
  picture_.redirect(true);
  if (!finished) return;
  EngineContext& context = EngineContext::instance();
  for (int32_t i = 0; i < context.environmentMapCount(); ++i)
    cache_.store(*context.environmentMap(i), steppedCaptureKey(environmentKey_), i);
  std::printf("luminal-studio: environment maps captured in %.1f s over %d frames (longest step %.2f s: %s)\n",
              secondsSince(captureBegan_), captureFrames_, longestCaptureStep_, longestCaptureStepName_.c_str());
  // An edit made while it ran may have changed what it captures again.
  noteEnvironmentInputs();
}

// Chooses the clock for the frame. While the music is usable and the transport wants it heard, the
// transport follows the music's position; otherwise it advances by the wall clock. A changed jump
// count tells that the transport was moved by something other than playing on.
void Studio::followMusic(double seconds) {
  Transport& t = *transport_;
  MusicPlayer& m = *music_;
  // Leaving the music clock pauses and mutes the player once; musicRunning_ keeps that from being
  // repeated in later frames.
  if (!(musicLive_ && m.deviceReady() && t.musicAudible())) {
    if (musicRunning_) {
      m.pause();
      m.setMuted(true);
      musicRunning_ = false;
    }
    t.advance(seconds);
    lastJumps_ = t.jumps();
    return;
  }
  if (!musicRunning_ || t.jumps() != lastJumps_) {
    // Start or jump: the music is moved to the transport, and this frame
    // renders the beat it was moved to.
    if (!musicRunning_) m.setMuted(false);
    // The seek comes before resume(), so playing does not begin from the old position.
    m.seek(samplesForBeat(t.beat()));
    if (!musicRunning_) m.resume();
    musicRunning_ = true;
    lastJumps_ = t.jumps();
    // The position is read back from the player, so the next frame's test for a standing clock
    // compares like with like.
    lastPosition_ = m.position();
    stillSeconds_ = 0.0;
    return;
  }
  const uint32_t position = m.position();
  // The position may repeat for a few frames while the device works through a buffer, so it must
  // stand for more than half a second in a row before it is given up. One step forward sets the
  // count back to 0.
  if (position == lastPosition_ && seconds > 0.0) {
    // A clock that stands while playing has no device behind it (or the
    // music has ended): the wall clock takes over.
    stillSeconds_ += seconds;
    if (stillSeconds_ > 0.5) {
      // The next frame takes the wall-clock branch, which also pauses the player. Only start()
      // sets this flag to true.
      musicLive_ = false;
      std::fprintf(stderr, "luminal-studio: the music clock stands still; the picture runs on the wall clock\n");
    }
  } else {
    stillSeconds_ = 0.0;
  }
  lastPosition_ = position;
  t.follow(beatsFromSamples(position));
  if (t.jumps() != lastJumps_) {  // the loop wrapped: the music goes with it
    m.seek(samplesForBeat(t.beat()));
    lastPosition_ = m.position();
  }
  lastJumps_ = t.jumps();
}

void Studio::present() { platformSwapBuffers(); }

// Reports are kept per source, so a shader that compiles again clears its own messages and leaves
// those of the project or the images standing. An empty list means the source is in order.
void Studio::setErrors(const std::string& source, std::vector<std::string> lines) {
  if (lines.empty()) {
    errors_.erase(source);
    return;
  }
  // One report of each message (a shared text fails in every program).
  std::vector<std::string> unique;
  // Searched in a list, not sorted, so the messages keep the order in which they came.
  for (std::string& l : lines)
    if (std::find(unique.begin(), unique.end(), l) == unique.end()) unique.push_back(std::move(l));
  for (const std::string& l : unique) std::fprintf(stderr, "%s\n", l.c_str());
  errors_[source] = std::move(unique);
}

std::vector<std::string> Studio::errors() const {
  std::vector<std::string> out;
  for (const auto& [source, lines] : errors_) out.insert(out.end(), lines.begin(), lines.end());
  return out;
}

// Shader and image files are reloaded one by one. Project files and the atlas only raise a flag,
// so saving several project files together brings about one reload.
void Studio::pollReloads() {
  for (const std::string& path : shaderWatcher_.changes()) reloadShaderFile(fileName(path));
  bool project = false;
  for (const std::string& path : projectWatcher_.changes()) project |= fs::path(path).extension() == ".txt";
  if (project) reloadProject();
  bool atlas = false;
  for (const std::string& path : imageWatcher_.changes()) {
    const std::string file = fileName(path);
    reloadImageFile(file);
    // The atlas goes to the image layers like the other files here; the mesh built from it follows
    // once, after the loop.
    atlas |= file == "hull_atlas.txt";
  }
  if (atlas) reloadMesh();
}

void Studio::setNote(const std::string& key, const std::string& text) {
  if (text.empty()) {
    noteByKey_.erase(key);
  } else {
    if (noteByKey_[key] != text) std::fprintf(stderr, "luminal-studio: %s\n", text.c_str());
    noteByKey_[key] = text;
  }
  notes_.clear();
  for (const auto& [k, n] : noteByKey_) notes_.push_back(n);
}

void Studio::reloadShaderFile(const std::string& file) {
  const Clock::time_point begin = Clock::now();
  const std::string dir = options_.dataDir + "/shaders";
  if (!fs::exists(dir + "/" + file)) {
    if (shaderFiles_.count(file))
      setNote("shader " + file, dir + "/" + file +
                                    " was deleted: the programs made from it keep running their last version "
                                    "(restore the file to edit them again)");
    return;
  }
  shaderFiles_.insert(file);
  setNote("shader " + file, "");
  if (programsUsingFile(dir, file).empty()) {
    if (fs::path(file).extension() == ".txt")
      std::fprintf(stderr, "luminal-studio: %s/%s is read by the build only: rebuild to take it\n", dir.c_str(),
                   file.c_str());
    return;
  }
  ShaderReloadResult result = ::reloadShaderFile(dir, file);
  lastReload_ = ReloadReport{file, secondsSince(begin) * 1000.0, result.failed.empty(), 0.0, true};
  setErrors("shader " + file, std::move(result.errors));
  for (int32_t p : result.rebuilt) {
    std::vector<std::string> sources;
    std::vector<std::vector<std::string>> files;
    std::string e;
    if (programSourcesFromFolder(dir, p, sources, files, e)) runningStages_[static_cast<size_t>(p)] = std::move(sources);
  }
  if (result.failed.empty()) {
    savedAtMs_ = saveMoment(modifiedMs(dir + "/" + file));
    lastReload_.shown = false;
    std::printf("luminal-studio: %s rebuilt %zu program(s) in %.0f ms\n", file.c_str(), result.rebuilt.size(),
                lastReload_.milliseconds);
  }
  // What runs decides whether the maps are stale: a failed build left the
  // old programs running, so it captures nothing.
  if (!result.rebuilt.empty()) noteEnvironmentInputs();
}

void Studio::noteEnvironmentInputs() {
  // An edit undone before the capture ran leaves the maps as they are.
  environmentStale_ = environmentKey() != environmentKey_;
  // Counting again from 0 puts the capture off with each further change, so a picture of the
  // latest edit comes first.
  if (environmentStale_) framesSinceChange_ = 0;
}

bool Studio::vanishedFiles(const std::string& dir, std::set<std::string>& known, const std::string& what) {
  std::vector<std::string> gone;
  for (const std::string& f : known)
    if (!fs::exists(dir + "/" + f)) gone.push_back(f);
  if (gone.empty()) {
    setNote(what, "");
    return false;
  }
  std::string list;
  for (const std::string& f : gone) list += (list.empty() ? "" : ", ") + dir + "/" + f;
  setNote(what, list + (gone.size() > 1 ? " were" : " was") +
                    " deleted: the running show keeps the last version (restore it, or restart the studio to go "
                    "without it)");
  return true;
}

void Studio::reloadProject() {
  const Clock::time_point begin = Clock::now();
  const std::string dir = options_.dataDir + "/project";
  // A file that vanished (deleted, or an editor's save half done) would
  // silently take its clips out of the show: the running version stays.
  if (vanishedFiles(dir, projectFiles_, "project files")) return;
  // The editor reads what changed (its own writes change nothing) and
  // refuses edits of a file saved elsewhere until it has read it again.
  edits_.projectChanged();
  project::Project compiled;
  project::Blocks blocks;
  std::string error;
  bool ok = project::compileProjectFolder(options_.dataDir + "/project", compiled, blocks, error);
  if (ok) {
    ok = swapProjectAnimation(blocks.words.data(), blocks.words.size(), blocks.floats.data(), blocks.floats.size(),
                              error);
    if (!ok) error = options_.dataDir + "/project: " + error;
  }
  lastReload_ = ReloadReport{"project", secondsSince(begin) * 1000.0, ok, 0.0, true};
  if (!ok) {
    setErrors("project", {error});
    return;
  }
  setErrors("project", {});
  projectFiles_ = filesOf(dir, ".txt");
  lastReload_.shown = false;
  // The newest file of the folder is the save that brought this about.
  savedAtMs_ = 0.0;
  std::error_code listing;
  for (const auto& entry : fs::directory_iterator(options_.dataDir + "/project", listing))
    savedAtMs_ = std::max(savedAtMs_, modifiedMs(entry.path().string()));
  savedAtMs_ = saveMoment(savedAtMs_);
  project_ = std::move(compiled);
  blocks_ = std::move(blocks);
  noteEnvironmentInputs();
  buildStrip();
  checkRanges();
  std::printf("luminal-studio: project swapped in at beat %.2f in %.0f ms\n", transport_ ? transport_->beat() : 0.0f,
              lastReload_.milliseconds);
  reloadMesh();
}

void Studio::reloadImageFile(const std::string& file) {
  if (ContentReload::layersOfImageFile(file).empty()) return;
  const Clock::time_point begin = Clock::now();
  const std::string dir = options_.dataDir + "/images";
  std::string error;
  const bool ok = content_.reloadImages(dir, file, error);
  lastReload_ = ReloadReport{file, secondsSince(begin) * 1000.0, ok, 0.0, ok};
  if (!ok) {
    setErrors("images " + file, {error});
    return;
  }
  setErrors("images " + file, {});
  savedAtMs_ = saveMoment(modifiedMs(dir + "/" + file));
  lastReload_.shown = false;
  std::printf("luminal-studio: %s made its image layers again in %.0f ms\n", file.c_str(), lastReload_.milliseconds);
  noteEnvironmentInputs();
}

void Studio::reloadMesh() {
  const std::string params = options_.dataDir + "/project/params.txt";
  const std::string atlas = options_.dataDir + "/images/hull_atlas.txt";
  if (!fs::exists(atlas)) return;  // no image sources: the craft stays the build's
  if (errors_.count("project")) {
    // The craft's slots and rest poses must be the running parameters'.
    setErrors("mesh", {params + ": the craft is built again once the project compiles"});
    return;
  }
  const Clock::time_point begin = Clock::now();
  bool changed = false;
  std::string error;
  const bool ok = content_.reloadMesh(params, atlas, changed, error);
  setErrors("mesh", ok ? std::vector<std::string>{} : std::vector<std::string>{error});
  if (!ok || !changed) return;
  lastReload_ = ReloadReport{"mesh", secondsSince(begin) * 1000.0, true, 0.0, false};
  savedAtMs_ = saveMoment(std::max(modifiedMs(params), modifiedMs(atlas)));
  std::printf("luminal-studio: the craft was built again in %.0f ms\n", lastReload_.milliseconds);
  noteEnvironmentInputs();
}

uint64_t Studio::environmentKey() const {
  // The texts of the programs that run (a failed build keeps the old ones).
  std::vector<std::string> texts;
  for (const std::vector<std::string>& stages : runningStages_) texts.insert(texts.end(), stages.begin(), stages.end());
  // The key is of the full picture size whatever the preview scale.
  const int32_t w = screenWidth, h = screenHeight;
  screenWidth = options_.width;
  screenHeight = options_.height;
  const uint64_t key = environmentInputKey(&texts, content_.meshBytes().empty() ? nullptr : &content_.meshBytes(),
                                           content_.hullLayerHash());
  screenWidth = w;
  screenHeight = h;
  return key;
}

void Studio::restoreOrCapture(bool allowCache) {
  const Clock::time_point begin = Clock::now();
  EngineContext& context = EngineContext::instance();
  const uint64_t key = environmentKey();
  environmentKey_ = key;
  environmentStale_ = false;
  // The one-shot maps first (what the show sees), then the studio's own.
  auto cached = [&](uint64_t k) {
    for (int32_t i = 0; i < context.environmentMapCount(); ++i)
      if (!fs::exists(cache_.path(k, i))) return false;
    return true;
  };
  const uint64_t cachedKey = cached(key) ? key : steppedCaptureKey(key);
  if (allowCache && cached(cachedKey)) {
    capture_.cancel();
    picture_.redirect(false);
    for (int32_t i = 0; i < context.environmentMapCount(); ++i) cache_.restore(*context.environmentMap(i), cachedKey, i);
    picture_.redirect(true);
    std::printf("luminal-studio: environment maps from the cache in %.1f s\n", secondsSince(begin));
    return;
  }
  // Captured one step a frame; the maps in use stay until it is done.
  capture_.begin();
  ++capturesStarted_;
  captureBegan_ = Clock::now();
  captureFrames_ = 0;
  longestCaptureStep_ = 0.0;
  std::printf("luminal-studio: capturing the environment maps over the next frames\n");
}

void Studio::recaptureEnvironment() { restoreOrCapture(true); }

// Finds the scene's number by comparing pointers, since scene blocks and scenes share one order.
// Gives "-" when no scene matches.
std::string Studio::sceneNameAt(float beat) const {
  Scene* scene = findActiveScene(beat);
  EngineContext& context = EngineContext::instance();
  for (int32_t s = 0; s < context.scenes.count; ++s)
    if (context.scenes.items[s] == scene && s < static_cast<int32_t>(sceneBlocks_.size())) return sceneBlocks_[static_cast<size_t>(s)].label;
  return "-";
}

std::vector<std::string> Studio::clipNamesAt(float beat) const {
  std::vector<std::string> out;
  // The end beat is outside: for clips 0-8 and 8-16, beat 8 names only the second.
  for (const StripBlock& b : clipBlocks_)
    if (b.start <= beat && beat < b.end) out.push_back(b.label);
  return out;
}

std::string Studio::cameraLine() const {
  EngineContext& context = EngineContext::instance();
  const float beat = transport_->beat();
  // The table holds whatever was evaluated last: a seek since the last
  // frame, the environment maps' key (evaluated at their capture time) or
  // a capture leave another beat's camera there. The beat's own, then.
  evaluateParams(beat);
  placeCamera();
  const float* v = context.params.values.items + kCameraSlot;
  // Key times are from the clip's start: take the last active clip that
  // keys the camera position, else the beat itself.
  float start = 0.0f;
  std::string clipName = "(no camera clip)";
  for (int32_t c = 0; c < context.clips.count; ++c) {
    const Clip& clip = *context.clips.items[c];
    if (!(clip.start <= beat && beat < clip.end)) continue;
    for (int32_t t = 0; t < clip.tracks.count; ++t) {
      if (context.params.descriptors.items[clip.tracks.items[t].param].firstSlot != SLOT_CAMERA_POSITION) continue;
      start = clip.start;
      const size_t i = static_cast<size_t>(c - context.scenes.count);
      clipName = c >= context.scenes.count && i < project_.clips.size() ? project_.clips[i].name : "clip";
    }
  }
  char line[512];
  const float at = beat - start;
  std::snprintf(line, sizeof line,
                "# beat %.3f, clip %s\n  camera.position  @%g %.4f %.4f %.4f\n  camera.direction @%g %.4f %.4f %.4f\n"
                "  camera.up        @%g %.4f %.4f %.4f\n  camera.fov       @%g %.3f",
                beat, clipName.c_str(), at, v[0], v[1], v[2], at, v[3], v[4], v[5], at, v[6], v[7], v[8], at, v[9]);
  return line;
}

// Returns the path, or an empty string if the PNG could not be written. The size is the show's
// picture, whatever the window's size.
std::string Studio::writePicture() {
  Picture shot;
  shot.width = picture_.width();
  shot.height = picture_.height();
  shot.rgba.resize(static_cast<size_t>(shot.width) * shot.height * 4);
  picture_.read(shot.rgba.data());
  char name[64];
  // The width of 7 includes the point and three decimals, so beat 12.5 gives
  // studio_beat_012.500.png and names sort by beat up to 999.
  std::snprintf(name, sizeof name, "studio_beat_%07.3f.png", transport_->beat());
  const std::string path = (fs::path(options_.outputDir) / name).string();
  return writePng(path, shot) ? path : "";
}

void Studio::writeWindow() {
  windowShotPending_ = false;
  Picture shot;
  shot.width = windowWidth_;
  shot.height = windowHeight_;
  std::vector<uint8_t> bottomUp(static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height) * 4);
  picture_.bindWindow();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, shot.width, shot.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  picture_.redirect(true);
  const size_t row = static_cast<size_t>(shot.width) * 4;
  shot.rgba.resize(bottomUp.size());
  for (int32_t y = 0; y < shot.height; ++y)
    std::memcpy(shot.rgba.data() + static_cast<size_t>(y) * row,
                bottomUp.data() + static_cast<size_t>(shot.height - 1 - y) * row, row);
  for (size_t i = 3; i < shot.rgba.size(); i += 4) shot.rgba[i] = 255;
  char name[64];
  std::snprintf(name, sizeof name, "studio_window_%07.3f.png", transport_->beat());
  const std::string path = (fs::path(options_.outputDir) / name).string();
  lastWindowShot_ = writePng(path, shot) ? path : "";
  std::printf("%s\n", lastWindowShot_.empty() ? "luminal-studio: the PNG could not be written" : lastWindowShot_.c_str());
}

std::vector<PlatformEvent> Studio::takeHeldEvents() {
  std::vector<PlatformEvent> out;
  out.swap(heldEvents);
  return out;
}

bool Studio::handleEvent(const PlatformEvent& event) {
  const float x = static_cast<float>(event.x), y = static_cast<float>(event.y);
  switch (event.kind) {
    case PlatformEvent::Quit:
      return false;
    case PlatformEvent::Key:
      // Escape in a text field that has the keyboard leaves the field (the
      // panels take it, as they take every key there); elsewhere it quits.
      if (event.key == KEY_ESCAPE) return ui::wantsKeyboard();
      // A text field that has the keyboard takes the keys; a chord with
      // Ctrl, Alt or Super is not its letter (Ctrl+S must not change the
      // speed, Ctrl+E start a capture).
      if (!ui::wantsKeyboard() && !event.control) key(event.key, event.shift);
      break;
    // The panels take the mouse (the strip scrubs, the picture turns the
    // free camera).
    case PlatformEvent::MouseDown:
      ui::pointer(x, y, true);
      break;
    case PlatformEvent::MouseMove:
      ui::pointerMoved(x, y);
      break;
    case PlatformEvent::MouseUp:
      ui::pointer(x, y, false);
      break;
    case PlatformEvent::Resized:
      windowWidth_ = 0;
      break;
    default:
      break;
  }
  return true;
}

void Studio::key(int32_t key, bool shift) {
  Transport& t = *transport_;
  if (freeCamera_.on) {
    // W A S D Q E move the free camera (Shift: faster).
    const float step = shift ? 1.0f : 0.25f;
    switch (key) {
      case 'w': moveFreeCamera(step, 0.0f, 0.0f, 0.0f, 0.0f); return;
      case 's': moveFreeCamera(-step, 0.0f, 0.0f, 0.0f, 0.0f); return;
      case 'a': moveFreeCamera(0.0f, -step, 0.0f, 0.0f, 0.0f); return;
      case 'd': moveFreeCamera(0.0f, step, 0.0f, 0.0f, 0.0f); return;
      case 'q': moveFreeCamera(0.0f, 0.0f, -step, 0.0f, 0.0f); return;
      case 'e': moveFreeCamera(0.0f, 0.0f, step, 0.0f, 0.0f); return;
      default: break;
    }
  }
  switch (key) {
    case 'f': setFreeCamera(!freeCamera_.on); break;
    case 'k': setCameraKeyHere(); break;
    case 'b': toggleBookmark(t.beat()); break;
    case KEY_SPACE: t.togglePlay(); break;
    case KEY_LEFT: t.step(-1.0f); break;
    case KEY_RIGHT: t.step(1.0f); break;
    case KEY_UP: t.stepBars(1); break;
    case KEY_DOWN: t.stepBars(-1); break;
    case KEY_PAGE_UP: t.previousSceneStart(); break;
    case KEY_PAGE_DOWN: t.nextSceneStart(); break;
    case KEY_HOME: t.home(); break;
    case 'l': t.cycleLoop(); break;
    case 's':
      if (shift) {
        t.slower();
      } else {
        t.faster();
      }
      break;
    case KEY_F1:
      overlay_ = !overlay_;
      if (overlay_ && !sceneProfiler_) {
        EngineContext& context = EngineContext::instance();
        if (context.sceneGraph && context.postGraph) {
          sceneProfiler_ = new PassProfiler(context.sceneGraph->nodeCount());
          postProfiler_ = new PassProfiler(context.postGraph->nodeCount());
        }
      }
      if (EngineContext::instance().sceneGraph) {
        EngineContext::instance().sceneGraph->profiler = overlay_ ? sceneProfiler_ : nullptr;
        EngineContext::instance().postGraph->profiler = overlay_ ? postProfiler_ : nullptr;
      }
      if (!overlay_ && sceneProfiler_) {
        sceneProfiler_->reset();
        postProfiler_->reset();
      }
      break;
    case 'v': {
      RenderGraph* post = EngineContext::instance().postGraph;
      const int32_t count = post ? post->nodeCount() : 1;
      postOutput_ = (postOutput_ + (shift ? count - 1 : 1)) % count;
      break;
    }
    case 'p': {
      if (shift) {
        writeWindowNextFrame();
        break;
      }
      const std::string path = writePicture();
      std::printf("%s\n", path.empty() ? "luminal-studio: the PNG could not be written" : path.c_str());
      break;
    }
    case 'c': std::printf("%s\n", cameraLine().c_str()); break;
    case 'e': restoreOrCapture(false); break;
    default:
      if (key >= '0' && key <= '9') view_ = key - '0';
      // 0 is the show's picture: no view and no post node.
      if (key == '0') postOutput_ = 0;
      break;
  }
  std::fflush(stdout);
}

void Studio::setPreviewScale(int32_t scale) {
  if (scale != 1 && scale != 2 && scale != 4) return;
  previewScale_ = scale;
  screenWidth = std::max(16, options_.width / scale);
  screenHeight = std::max(16, options_.height / scale);
  displayHeight = screenHeight;
  picture_.create(screenWidth, screenHeight);
}

void Studio::setFreeCamera(bool on) {
  if (on && !freeCamera_.on) {
    // It starts where the show's camera is now.
    const float* v = EngineContext::instance().params.values.items + kCameraSlot;
    std::copy(v, v + 3, freeCamera_.position);
    std::copy(v + 3, v + 6, freeCamera_.direction);
    std::copy(v + 6, v + 9, freeCamera_.up);
    freeCamera_.fov = v[9];
  }
  freeCamera_.on = on;
}

void Studio::moveFreeCamera(float forward, float right, float up, float yaw, float pitch) {
  FreeCamera& c = freeCamera_;
  const float worldUp[3] = {0.0f, 1.0f, 0.0f};
  float side[3];
  cross3(c.direction, worldUp, side);
  normalize3(side);
  if (yaw != 0.0f || pitch != 0.0f) {
    // Yaw about the world's up, pitch about the camera's side, kept off
    // the poles.
    const float cy = std::cos(yaw), sy = std::sin(yaw);
    float d[3] = {c.direction[0] * cy - c.direction[2] * sy, c.direction[1], c.direction[0] * sy + c.direction[2] * cy};
    const float elevation = std::clamp(std::asin(std::clamp(d[1], -1.0f, 1.0f)) + pitch, -1.5f, 1.5f);
    const float flat = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    if (flat > 1e-6f) d[0] *= std::cos(elevation) / flat, d[2] *= std::cos(elevation) / flat;
    d[1] = std::sin(elevation);
    std::copy(d, d + 3, c.direction);
    normalize3(c.direction);
    cross3(c.direction, worldUp, side);
    normalize3(side);
  }
  cross3(side, c.direction, c.up);
  normalize3(c.up);
  for (int32_t i = 0; i < 3; ++i) c.position[i] += c.direction[i] * forward + side[i] * right + worldUp[i] * up;
}

void Studio::applyFreeCamera() {
  // A clip of the studio's own, last in the list for this frame only: it
  // switches the rig off and keys the four camera parameters, so the show
  // renders from the free camera and the project never sees it.
  EngineContext& context = EngineContext::instance();
  if (!freeCameraClip_) {
    freeCameraClip_ = new Clip();
    freeCameraClip_->blendMode = 0;
    freeCameraClip_->interpolation = 0;
    freeCameraClip_->start = -1e9f;
    freeCameraClip_->end = 1e9f;
    for (int32_t slot : {SLOT_RIG_ON, SLOT_CAMERA_POSITION, SLOT_CAMERA_DIRECTION, SLOT_CAMERA_UP, SLOT_CAMERA_FOV}) {
      ParamTrack track;
      track.param = paramAtSlot(slot);
      if (track.param < 0) continue;
      TrackKey key;
      for (int32_t i = 0; i < context.params.descriptors.items[track.param].componentCount; ++i) key.values.push(0.0f);
      track.keys.push(key);
      freeCameraClip_->tracks.push(track);
    }
  }
  for (int32_t t = 0; t < freeCameraClip_->tracks.count; ++t) {
    ParamTrack& track = freeCameraClip_->tracks.items[t];
    float* v = track.keys.items[0].values.items;
    const int32_t slot = context.params.descriptors.items[track.param].firstSlot;
    if (slot == SLOT_RIG_ON) v[0] = 0.0f;
    if (slot == SLOT_CAMERA_POSITION) std::copy(freeCamera_.position, freeCamera_.position + 3, v);
    if (slot == SLOT_CAMERA_DIRECTION) std::copy(freeCamera_.direction, freeCamera_.direction + 3, v);
    if (slot == SLOT_CAMERA_UP) std::copy(freeCamera_.up, freeCamera_.up + 3, v);
    if (slot == SLOT_CAMERA_FOV) v[0] = freeCamera_.fov;
  }
  context.clips.push(freeCameraClip_);
}

std::vector<InspectedParam> Studio::inspect(const std::string& filter) const {
  EngineContext& context = EngineContext::instance();
  const ParamTable& params = context.params;
  const float beat = transport_->beat();
  // The last clip and track that wrote each parameter at this beat.
  std::vector<std::pair<int32_t, int32_t>> writer(static_cast<size_t>(params.descriptors.count), {-1, -1});
  for (int32_t c = 0; c < context.clips.count; ++c) {
    const Clip& clip = *context.clips.items[c];
    if (!(clip.start <= beat && beat < clip.end) || clip.blendMode < 0 || clip.blendMode > 2) continue;
    for (int32_t k = 0; k < clip.tracks.count; ++k) {
      const int32_t p = clip.tracks.items[k].param;
      if (p >= 0 && p < params.descriptors.count) writer[static_cast<size_t>(p)] = {c, k};
    }
  }
  const bool rig = params.values.items[SLOT_RIG_ON] > 0.0f;
  std::vector<InspectedParam> out;
  for (int32_t p = 0; p < params.descriptors.count; ++p) {
    const ParamDescriptor& d = params.descriptors.items[p];
    InspectedParam row;
    row.index = p;
    row.name = p < static_cast<int32_t>(project_.params.size()) ? project_.params[static_cast<size_t>(p)].name
                                                                : "parameter " + std::to_string(p);
    if (!containsNoCase(row.name, filter)) continue;
    row.components = std::min(d.componentCount, 16);
    std::copy(params.values.items + d.firstSlot, params.values.items + d.firstSlot + row.components, row.value);
    const auto [c, k] = writer[static_cast<size_t>(p)];
    if (c >= 0) {
      row.clip = c;
      row.track = k;
      if (c < context.scenes.count) {
        row.setBy = c < static_cast<int32_t>(project_.scenes.size()) ? project_.scenes[static_cast<size_t>(c)].name
                                                                     : "scene " + std::to_string(c);
      } else {
        const size_t i = static_cast<size_t>(c - context.scenes.count);
        if (i < project_.clips.size()) {
          const project::Clip& clip = project_.clips[i];
          row.setBy = clip.name;
          if (static_cast<size_t>(k) < clip.tracks.size())
            row.where = fs::path(clip.file).filename().string() + ":" + std::to_string(clip.tracks[static_cast<size_t>(k)].line);
        } else {
          row.setBy = "clip " + std::to_string(c);
        }
      }
    }
    if (rig && d.firstSlot >= SLOT_CAMERA_POSITION && d.firstSlot <= SLOT_CAMERA_FOV) {
      row.setBy = "the camera rig";
      row.where.clear();
    }
    if (freeCamera_.on && d.firstSlot >= SLOT_CAMERA_POSITION && d.firstSlot <= SLOT_CAMERA_FOV) {
      row.setBy = "the free camera (not the show's)";
      row.where.clear();
    }
    out.push_back(std::move(row));
  }
  return out;
}

void Studio::checkRanges() {
  // Values no parameter means: not a number, beyond any scale the show
  // uses, or a field of view no lens has.
  rangeWarnings_.clear();
  char line[512];
  for (const project::Clip& clip : project_.clips) {
    for (const project::Track& track : clip.tracks) {
      const std::string where = fs::path(clip.file).filename().string() + ":" + std::to_string(track.line);
      const bool fov = track.paramName == "camera.fov" || track.paramName == "rig.fov";
      for (const project::Key& key : track.keys) {
        for (float v : key.values) {
          const char* problem = nullptr;
          if (!std::isfinite(v)) {
            problem = "is not a number";
          } else if (std::fabs(v) > 1e6f) {
            problem = "is far outside any sensible range";
          } else if (fov && (v <= 1.0f || v >= 179.0f)) {
            problem = "is not a field of view (1 to 179 degrees)";
          }
          if (!problem) continue;
          std::snprintf(line, sizeof line, "%s: %s @%g: %g %s", where.c_str(), track.paramName.c_str(),
                        static_cast<double>(key.time), static_cast<double>(v), problem);
          if (rangeWarnings_.size() < 20) rangeWarnings_.push_back(line);
          break;
        }
      }
    }
  }
  for (const std::string& w : rangeWarnings_) std::fprintf(stderr, "luminal-studio: warning: %s\n", w.c_str());
}

void Studio::loadBookmarks() {
  bookmarks_.clear();
  std::ifstream in(options_.dataDir + "/studio_bookmarks.txt");
  std::string text;
  while (std::getline(in, text)) {
    if (text.empty() || text[0] == '#') continue;
    char* end = nullptr;
    const float b = std::strtof(text.c_str(), &end);
    if (end != text.c_str() && std::isfinite(b)) bookmarks_.push_back(b);
  }
  std::sort(bookmarks_.begin(), bookmarks_.end());
}

void Studio::saveBookmarks() const {
  const std::string path = options_.dataDir + "/studio_bookmarks.txt";
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << "# luminal-studio bookmarks: one beat a line\n";
    for (float b : bookmarks_) out << b << "\n";
    if (!out) return;
  }
  std::error_code error;
  fs::rename(temporary, path, error);
}

void Studio::toggleBookmark(float beat) {
  const float at = std::round(beat * 100.0f) / 100.0f;
  auto near = std::find_if(bookmarks_.begin(), bookmarks_.end(), [&](float b) { return std::fabs(b - at) < 0.05f; });
  if (near != bookmarks_.end()) {
    bookmarks_.erase(near);
  } else {
    bookmarks_.insert(std::upper_bound(bookmarks_.begin(), bookmarks_.end(), at), at);
  }
  saveBookmarks();
}

void Studio::zoomStrip(float factor, float aroundBeat) {
  const float end = transport_->end();
  float span = std::clamp((viewLast_ - viewFirst_) * factor, 2.0f, end);
  const float f = (aroundBeat - viewFirst_) / (viewLast_ - viewFirst_);
  viewFirst_ = aroundBeat - f * span;
  viewLast_ = viewFirst_ + span;
  scrollStrip(0.0f);
}

void Studio::scrollStrip(float beats) {
  const float end = transport_->end();
  const float span = viewLast_ - viewFirst_;
  viewFirst_ = std::clamp(viewFirst_ + beats, 0.0f, std::max(0.0f, end - span));
  viewLast_ = viewFirst_ + span;
}

void Studio::selectTrack(int32_t clip, int32_t track, bool add) {
  const auto it = std::find(selectedTracks_.begin(), selectedTracks_.end(), std::make_pair(clip, track));
  if (add) {
    if (it != selectedTracks_.end()) {
      selectedTracks_.erase(it);
    } else {
      selectedTracks_.push_back({clip, track});
    }
    return;
  }
  const bool only = it != selectedTracks_.end() && selectedTracks_.size() == 1;
  selectedTracks_.clear();
  if (only) return;
  selectedTracks_.push_back({clip, track});
  // The strip shows the clip's range (and a beat around it) when it would
  // be small in the view.
  EngineContext& context = EngineContext::instance();
  if (clip < 0 || clip >= context.clips.count) return;
  const Clip& c = *context.clips.items[clip];
  if ((c.end - c.start) * 3.0f < viewLast_ - viewFirst_) {
    viewFirst_ = std::max(0.0f, c.start - 1.0f);
    viewLast_ = std::min(transport_->end(), c.end + 1.0f);
    scrollStrip(0.0f);
  }
}

bool Studio::renderRangeToVideo(float first, float last, const std::string& output) {
  if (!(last > first)) return false;
  char range[64], size[32];
  std::snprintf(range, sizeof range, "%g:%g", static_cast<double>(first), static_cast<double>(last));
  std::snprintf(size, sizeof size, "%dx%d", options_.width & ~1, options_.height & ~1);
  const bool ok = video_.start(options_.videoExporter, {"--out", output, "--range", range, "--size", size, "--fps", "30",
                                                        "--data", options_.binDir, "--no-sheet"});
  std::printf("luminal-studio: %s %s\n", ok ? "rendering to" : "could not start the exporter for", output.c_str());
  return ok;
}
