// The studio: the show's engine in a resizable window with a transport, a
// timeline strip, hot reload of the shaders, the project, the images and the
// craft, and an overlay. One Studio per process (the engine's state is
// process-wide).
// The program's main and the tests drive the same object: start, then
// frame() per turn, with keys and mouse events handed to handleEvent.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "seam/window.h"
#include "studio/content_reload.h"
#include "devkit/environment_cache.h"
#include "studio/file_watcher.h"
#include "studio/picture_target.h"
#include "studio/strip_layout.h"
#include "studio/transport.h"
#include "tools/project_compiler/project_model.h"

class MusicPlayer;
class PassProfiler;

struct StudioOptions {
  std::string dataDir;     // the repository's data/ (shaders/, project/ and images/ are watched)
  std::string binDir;      // music.ogg and meshes.dat
  std::string outputDir;   // PNGs of the P key
  std::string cacheDir;    // environment map cache; empty: no cache
  int32_t width = 1280;    // the picture
  int32_t height = 720;
  int32_t windowWidth = 1280;
  int32_t windowHeight = 900;
  bool pollFiles = false;  // the polling fallback instead of inotify
  // The music that follows the transport; null: the show's player (loaded
  // from music.ogg by the start-up). Tests pass one with a fake device.
  MusicPlayer* music = nullptr;
};

// What the studio last reloaded, for the overlay and the figures.
struct ReloadReport {
  std::string what;        // the file
  double milliseconds = 0.0;   // the reload itself
  bool ok = true;
  double saveToFrameMs = 0.0;  // from the file's save to the end of the first frame that shows it
};

class Studio {
 public:
  Studio();
  ~Studio();

  // Opens the window and loads the show without its warm-up renders,
  // environment maps from the cache where their key has a file. Returns
  // false (with a message on stderr) when a folder is missing.
  bool start(const StudioOptions& options);

  // One turn: reloads what was saved, moves the transport by `seconds` of
  // wall-clock time, renders the show's frame at the transport's beat into
  // the picture and draws the window. Does not present.
  void frame(double seconds);
  void present();
  // A key or mouse event; false once the studio should end.
  bool handleEvent(const PlatformEvent& event);
  void key(int32_t key, bool shift = false);

  // Reloads that the watchers report (frame() calls it first).
  void pollReloads();
  // Each file in the shaders or project folder, as if saved.
  void reloadShaderFile(const std::string& file);
  void reloadProject();
  // A saved source of the images (a file name in data/images): its layers
  // are generated again and replace the running ones; hull_atlas.txt also
  // rebuilds the craft.
  void reloadImageFile(const std::string& file);
  // Builds the craft from params.txt and hull_atlas.txt and swaps it in
  // when it differs from the running one (after every project swap too:
  // the joints' rest poses are parameters' initial values).
  void reloadMesh();
  // Captures the environment maps again (the E key), or restores them from
  // the cache when their current key has a file.
  void recaptureEnvironment();

  Transport& transport() { return *transport_; }
  const PictureTarget& picture() const { return picture_; }
  const StripLayout& strip() const { return strip_; }
  bool overlayVisible() const { return overlay_; }
  // Errors on screen now: "file:line: message" lines, until a good save.
  std::vector<std::string> errors() const;
  const ReloadReport& lastReload() const { return lastReload_; }
  bool environmentStale() const { return environmentStale_; }
  // Whether the music plays and drives the transport now.
  bool musicFollowing() const { return musicRunning_; }
  double startSeconds() const { return startSeconds_; }
  int32_t diagnosticView() const { return view_; }
  int32_t postOutput() const { return postOutput_; }
  // The camera line of the C key for the current beat.
  std::string cameraLine() const;
  // Writes the picture as a PNG into the output folder; the path, or "".
  std::string writePicture();
  // Names of the scene and the clips whose ranges hold `beat`.
  std::string sceneNameAt(float beat) const;
  std::vector<std::string> clipNamesAt(float beat) const;
  uint64_t environmentKey() const;

 private:
  void buildStrip();
  void layoutWindow();
  void applyView();
  void drawWindow();
  void drawStrip();
  void drawOverlay();
  void drawErrors();
  void setErrors(const std::string& source, std::vector<std::string> lines);
  void restoreOrCapture(bool allowCache);
  // Moves the transport: by the music clock while it plays at speed 1,
  // else by the wall clock with the music paused and muted.
  void followMusic(double seconds);
  // Marks the maps stale when what they capture has changed.
  void noteEnvironmentInputs();

  StudioOptions options_;
  std::unique_ptr<Transport> transport_;
  PictureTarget picture_;
  StripLayout strip_;
  std::vector<StripBlock> sceneBlocks_, clipBlocks_;
  project::Project project_;
  project::Blocks blocks_;
  FileWatcher shaderWatcher_, projectWatcher_, imageWatcher_;
  ContentReload content_;
  EnvironmentCache cache_;
  std::map<std::string, std::vector<std::string>> errors_;  // by source file
  ReloadReport lastReload_;
  bool overlay_ = false;
  bool scrubbing_ = false;
  bool environmentStale_ = false;
  int32_t framesSinceChange_ = 0;
  int32_t view_ = 0;
  int32_t postOutput_ = 0;
  int32_t windowWidth_ = 0, windowHeight_ = 0;
  float pictureX_ = 0, pictureY_ = 0, pictureW_ = 0, pictureH_ = 0;
  uint64_t environmentKey_ = 0;
  double savedAtMs_ = 0.0;  // a reload waits for its first frame
  MusicPlayer* music_ = nullptr;
  bool musicLive_ = true;     // false once the music clock was seen standing while playing
  bool musicRunning_ = false;  // resumed and unmuted
  uint32_t lastJumps_ = 0;
  uint32_t lastPosition_ = 0;
  double stillSeconds_ = 0.0;
  double startSeconds_ = 0.0;
  double fps_ = 0.0, fpsSeconds_ = 0.0;
  int32_t fpsFrames_ = 0;
  PassProfiler* sceneProfiler_ = nullptr;
  PassProfiler* postProfiler_ = nullptr;
  std::string launchDir_;
};
