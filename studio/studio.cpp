// The studio's start-up, frame, reloads and keys. Drawing of the window
// (picture, strip, overlay, errors) is in studio_draw.cpp.
#include "studio/studio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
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
#include "app/load_sequence.h"
#include "app/load_tables.h"
#include "render/environment_map.h"
#include "render/pass_profiler.h"
#include "render/render_graph.h"
#include "shaders/driver_limits.h"
#include "shaders/shader_program_table.h"
#include "studio/project_swap.h"
#include "studio/shader_reload.h"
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
double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

Clock::time_point processStart = Clock::now();

// Milliseconds since the epoch on the wall clock: now, and a file's
// modification time.
double wallMs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

double modifiedMs(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return wallMs();
  return static_cast<double>(st.st_mtim.tv_sec) * 1000.0 + static_cast<double>(st.st_mtim.tv_nsec) / 1e6;
}

std::string fileName(const std::string& path) { return fs::path(path).filename().string(); }
}  // namespace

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

  cache_ = EnvironmentCache(options_.cacheDir);
  const ProjectBlocks embedded = embeddedProject();
  startLoadTimer();  // also drops the loading screen's two black seconds
  LoadOptions load;
  load.warmUp = false;
  useEnvironmentCache(load, cache_);
  loadShow(load);
  EngineContext& context = EngineContext::instance();
  const LoadTimes t = finishLoadTimer();
  std::printf("luminal-studio: loaded in %.2f s (%s%s)\n", t.total, describeLoadTimes(t).c_str(),
              t.seconds[LOAD_ENVIRONMENT_MAPS] < 1.0 ? ", maps from the cache" : "");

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
  startSeconds_ = secondsSince(begin);
  (void)processStart;
  return true;
}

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
      block.label = c < static_cast<int32_t>(project_.scenes.size()) ? project_.scenes[static_cast<size_t>(c)].name
                                                                     : "scene " + std::to_string(c);
      sceneBlocks_.push_back(block);
    } else {
      const size_t i = static_cast<size_t>(c - context.scenes.count);
      block.label = i < project_.clips.size() ? project_.clips[i].name : "clip " + std::to_string(c);
      clipBlocks_.push_back(block);
    }
  }
  strip_.clipLanes = packLanes(clipBlocks_, 12);
  strip_.firstBeat = 0.0f;
  strip_.lastBeat = transport_ ? transport_->end() : 1.0f;
  windowWidth_ = 0;  // lay out again
}

void Studio::layoutWindow() {
  int32_t w = 0, h = 0;
  platformDrawableSize(w, h);
  if (w <= 0 || h <= 0) w = options_.windowWidth, h = options_.windowHeight;
  if (w == windowWidth_ && h == windowHeight_) return;
  windowWidth_ = w;
  windowHeight_ = h;
  strip_.x = 8.0f;
  strip_.width = static_cast<float>(w) - 16.0f;
  strip_.y = static_cast<float>(h) - strip_.height() - 4.0f;
  const float areaW = static_cast<float>(w);
  const float areaH = std::max(1.0f, strip_.y - 4.0f);
  const float aspect = static_cast<float>(options_.width) / static_cast<float>(options_.height);
  pictureW_ = std::min(areaW, areaH * aspect);
  pictureH_ = pictureW_ / aspect;
  pictureX_ = (areaW - pictureW_) * 0.5f;
  pictureY_ = (areaH - pictureH_) * 0.5f;
}

void Studio::applyView() {
  // The view selector is evaluated from its initial value every frame.
  ParamTable& params = EngineContext::instance().params;
  for (int32_t i = 0; i < params.descriptors.count; ++i) {
    ParamDescriptor& d = params.descriptor(i);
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
  stepShowFrameAt(transport_->beat());
  if (overlay_ && sceneProfiler_) {
    sceneProfiler_->collect();
    postProfiler_->collect();
    if (sceneProfiler_->frames() > 30) {
      sceneProfiler_->reset();
      postProfiler_->reset();
    }
  }
  drawWindow();
  if (savedAtMs_ > 0.0) {
    // The first frame that shows a reload: from the save to its end.
    glFinish();
    lastReload_.saveToFrameMs = wallMs() - savedAtMs_;
    savedAtMs_ = 0.0;
    std::printf("luminal-studio: %s saved to frame in %.0f ms\n", lastReload_.what.c_str(), lastReload_.saveToFrameMs);
  }
  ++framesSinceChange_;
  // After a change the new picture comes first; the capture follows.
  if (environmentStale_ && framesSinceChange_ > 1) recaptureEnvironment();
}

void Studio::followMusic(double seconds) {
  Transport& t = *transport_;
  MusicPlayer& m = *music_;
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
    m.seek(samplesForBeat(t.beat()));
    if (!musicRunning_) m.resume();
    musicRunning_ = true;
    lastJumps_ = t.jumps();
    lastPosition_ = m.position();
    stillSeconds_ = 0.0;
    return;
  }
  const uint32_t position = m.position();
  if (position == lastPosition_ && seconds > 0.0) {
    // A clock that stands while playing has no device behind it (or the
    // music has ended): the wall clock takes over.
    stillSeconds_ += seconds;
    if (stillSeconds_ > 0.5) {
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

void Studio::setErrors(const std::string& source, std::vector<std::string> lines) {
  if (lines.empty()) {
    errors_.erase(source);
    return;
  }
  // One report of each message (a shared text fails in every program).
  std::vector<std::string> unique;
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

void Studio::pollReloads() {
  for (const std::string& path : shaderWatcher_.changes()) reloadShaderFile(fileName(path));
  bool project = false;
  for (const std::string& path : projectWatcher_.changes()) project |= fs::path(path).extension() == ".txt";
  if (project) reloadProject();
  bool atlas = false;
  for (const std::string& path : imageWatcher_.changes()) {
    const std::string file = fileName(path);
    reloadImageFile(file);
    atlas |= file == "hull_atlas.txt";
  }
  if (atlas) reloadMesh();
}

void Studio::reloadShaderFile(const std::string& file) {
  const Clock::time_point begin = Clock::now();
  const std::string dir = options_.dataDir + "/shaders";
  if (programsUsingFile(dir, file).empty()) {
    if (fs::path(file).extension() == ".txt")
      std::fprintf(stderr, "luminal-studio: %s/%s is read by the build only: rebuild to take it\n", dir.c_str(),
                   file.c_str());
    return;
  }
  ShaderReloadResult result = ::reloadShaderFile(dir, file);
  lastReload_ = ReloadReport{file, secondsSince(begin) * 1000.0, result.failed.empty()};
  setErrors("shader " + file, std::move(result.errors));
  if (result.failed.empty()) {
    savedAtMs_ = modifiedMs(dir + "/" + file);
    std::printf("luminal-studio: %s rebuilt %zu program(s) in %.0f ms\n", file.c_str(), result.rebuilt.size(),
                lastReload_.milliseconds);
  }
  noteEnvironmentInputs();
}

void Studio::noteEnvironmentInputs() {
  // An edit undone before the capture ran leaves the maps as they are.
  environmentStale_ = environmentKey() != environmentKey_;
  if (environmentStale_) framesSinceChange_ = 0;
}

void Studio::reloadProject() {
  const Clock::time_point begin = Clock::now();
  project::Project compiled;
  project::Blocks blocks;
  std::string error;
  bool ok = project::compileProjectFolder(options_.dataDir + "/project", compiled, blocks, error);
  if (ok) {
    ok = swapProjectAnimation(blocks.words.data(), blocks.words.size(), blocks.floats.data(), blocks.floats.size(),
                              error);
    if (!ok) error = options_.dataDir + "/project: " + error;
  }
  lastReload_ = ReloadReport{"project", secondsSince(begin) * 1000.0, ok};
  if (!ok) {
    setErrors("project", {error});
    return;
  }
  setErrors("project", {});
  // The newest file of the folder is the save that brought this about.
  savedAtMs_ = 0.0;
  std::error_code listing;
  for (const auto& entry : fs::directory_iterator(options_.dataDir + "/project", listing))
    savedAtMs_ = std::max(savedAtMs_, modifiedMs(entry.path().string()));
  project_ = std::move(compiled);
  blocks_ = std::move(blocks);
  noteEnvironmentInputs();
  buildStrip();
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
  lastReload_ = ReloadReport{file, secondsSince(begin) * 1000.0, ok};
  if (!ok) {
    setErrors("images " + file, {error});
    return;
  }
  setErrors("images " + file, {});
  savedAtMs_ = modifiedMs(dir + "/" + file);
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
  lastReload_ = ReloadReport{"mesh", secondsSince(begin) * 1000.0, true};
  savedAtMs_ = std::max(modifiedMs(params), modifiedMs(atlas));
  std::printf("luminal-studio: the craft was built again in %.0f ms\n", lastReload_.milliseconds);
  noteEnvironmentInputs();
}

uint64_t Studio::environmentKey() const {
  // The running programs' texts are not kept: the folder's are what they
  // were built from (or the embedded ones where the folder has none).
  std::vector<std::string> texts;
  for (int32_t p = 0; p < SHADER_PROGRAM_COUNT; ++p) {
    std::vector<std::string> sources;
    std::vector<std::vector<std::string>> files;
    std::string e;
    const int32_t first = ShaderProgramTable::firstStage(p);
    if (programSourcesFromFolder(options_.dataDir + "/shaders", p, sources, files, e)) {
      for (std::string& s : sources) texts.push_back(std::move(s));
    } else {
      for (int32_t s = 0; s < ShaderProgramTable::stageCounts[p]; ++s)
        texts.push_back(ShaderProgramTable::stages[first + s].source);
    }
  }
  return environmentInputKey(&texts, content_.meshBytes().empty() ? nullptr : &content_.meshBytes(),
                             content_.hullLayerHash());
}

void Studio::restoreOrCapture(bool allowCache) {
  const Clock::time_point begin = Clock::now();
  EngineContext& context = EngineContext::instance();
  const uint64_t key = environmentKey();
  environmentKey_ = key;
  picture_.redirect(false);
  bool fromCache = true;
  for (int32_t i = 0; i < context.environmentMapCount(); ++i) {
    EnvironmentMap& map = *context.environmentMap(i);
    if (allowCache && cache_.restore(map, key, i)) continue;
    fromCache = false;
    map.captureAndFilter();
    cache_.store(map, key, i);
  }
  picture_.redirect(true);
  environmentStale_ = false;
  std::printf("luminal-studio: environment maps %s in %.1f s\n", fromCache ? "from the cache" : "captured",
              secondsSince(begin));
}

void Studio::recaptureEnvironment() { restoreOrCapture(true); }

std::string Studio::sceneNameAt(float beat) const {
  Scene* scene = findActiveScene(beat);
  EngineContext& context = EngineContext::instance();
  for (int32_t s = 0; s < context.scenes.count; ++s)
    if (context.scenes.items[s] == scene && s < static_cast<int32_t>(sceneBlocks_.size())) return sceneBlocks_[static_cast<size_t>(s)].label;
  return "-";
}

std::vector<std::string> Studio::clipNamesAt(float beat) const {
  std::vector<std::string> out;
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

std::string Studio::writePicture() {
  Picture shot;
  shot.width = picture_.width();
  shot.height = picture_.height();
  shot.rgba.resize(static_cast<size_t>(shot.width) * shot.height * 4);
  picture_.read(shot.rgba.data());
  char name[64];
  std::snprintf(name, sizeof name, "studio_beat_%07.3f.png", transport_->beat());
  const std::string path = (fs::path(options_.outputDir) / name).string();
  return writePng(path, shot) ? path : "";
}

bool Studio::handleEvent(const PlatformEvent& event) {
  switch (event.kind) {
    case PlatformEvent::Quit:
      return false;
    case PlatformEvent::Key:
      if (event.key == KEY_ESCAPE) return false;
      key(event.key, event.shift);
      break;
    case PlatformEvent::MouseDown:
      if (strip_.contains(static_cast<float>(event.x), static_cast<float>(event.y))) {
        scrubbing_ = true;
        transport_->seek(strip_.beatOfX(static_cast<float>(event.x)));
      }
      break;
    case PlatformEvent::MouseMove:
      if (scrubbing_) transport_->seek(strip_.beatOfX(static_cast<float>(event.x)));
      break;
    case PlatformEvent::MouseUp:
      scrubbing_ = false;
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
  switch (key) {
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
      const std::string path = writePicture();
      std::printf("%s\n", path.empty() ? "luminal-studio: the PNG could not be written" : path.c_str());
      break;
    }
    case 'c': std::printf("%s\n", cameraLine().c_str()); break;
    case 'e': restoreOrCapture(false); break;
    default:
      if (key >= '0' && key <= '9') view_ = key - '0';
      break;
  }
  std::fflush(stdout);
}
