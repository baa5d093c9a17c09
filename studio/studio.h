// The studio: the show's engine in a resizable window with a transport, a
// timeline strip, hot reload of the shaders, the project, the images and the
// craft, and an overlay. One Studio per process (the engine's state is
// process-wide).
// The program's main and the tests drive the same object: start, then
// frame() per turn, with keys and mouse events handed to handleEvent.
#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "seam/window.h"
#include "studio/capture_job.h"
#include "studio/content_reload.h"
#include "devkit/environment_cache.h"
#include "studio/file_watcher.h"
#include "studio/edit_session.h"
#include "studio/picture_target.h"
#include "studio/strip_layout.h"
#include "studio/transport.h"
#include "studio/video_job.h"
#include "tools/project_compiler/project_model.h"

class MusicPlayer;
struct Clip;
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
  // The exporter that "render this range to video" runs (a path; empty:
  // the command is off).
  std::string videoExporter;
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
  bool shown = true;           // false until that frame has been rendered
};

// One parameter at the playhead, for the inspector.
struct InspectedParam {
  int32_t index = 0;
  std::string name;
  int32_t components = 1;
  float value[16] = {};
  // Which clip's track set it last (empty: the initial value, or the
  // camera rig for the camera parameters while the rig acts).
  std::string setBy;
  std::string where;  // file:line of that track
  int32_t clip = -1, track = -1;  // into the engine's clips
};

// The badges: every way in which the picture differs from the show's.
std::vector<std::string> pictureBadges(int32_t view, int32_t postOutput, const std::string& postName, bool freeCamera,
                                       int32_t loopLength, double speed, bool playing, bool musicSilent,
                                       int32_t previewScale);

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
  // Before the process ends: a running video export is stopped.
  void finish() { video_.stop(); }
  // A key or mouse event; false once the studio should end.
  bool handleEvent(const PlatformEvent& event);
  // Events that came while a capture step ran (it ends the studio itself
  // on a close or Escape), for the main loop to hand to handleEvent.
  std::vector<PlatformEvent> takeHeldEvents();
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
  // What the badges over the picture say now (empty: the show's picture).
  std::vector<std::string> badges() const;
  // 1, 2 or 4: the picture is rendered at 1/scale of its size and upscaled.
  int32_t previewScale() const { return previewScale_; }
  void setPreviewScale(int32_t scale);
  // The free camera: on, it replaces the show's camera in the picture
  // (never in the project) until a key is set or it is switched off.
  bool freeCamera() const { return freeCamera_.on; }
  void setFreeCamera(bool on);
  // Moves the free camera: along its view, sideways, up (units), and turns
  // it (radians of yaw and pitch).
  void moveFreeCamera(float forward, float right, float up, float yaw, float pitch);
  const float* freeCameraPosition() const { return freeCamera_.position; }
  const float* freeCameraDirection() const { return freeCamera_.direction; }
  // The environment capture spread over frames: whether one runs, and
  // how far it is (0..1).
  bool capturing() const { return capture_.active(); }
  float captureProgress() const { return capture_.progress(); }
  const CaptureJob& captureJob() const { return capture_; }
  int32_t capturesStarted() const { return capturesStarted_; }
  // Parameters at the playhead (the inspector's rows), filtered by a part
  // of their name ("" all).
  std::vector<InspectedParam> inspect(const std::string& filter) const;
  // Parameter values outside their sensible range in the project source,
  // as "file:line: message".
  const std::vector<std::string>& rangeWarnings() const { return rangeWarnings_; }
  // Notes that are not errors: removed files kept, restarts needed.
  const std::vector<std::string>& notes() const { return notes_; }
  // Bookmarks (beats), kept in studio_bookmarks.txt beside the data folder's
  // subfolders.
  const std::vector<float>& bookmarks() const { return bookmarks_; }
  void toggleBookmark(float beat);
  // The strip's visible beats (zoom and scroll).
  float viewFirstBeat() const { return viewFirst_; }
  float viewLastBeat() const { return viewLast_; }
  void zoomStrip(float factor, float aroundBeat);
  void scrollStrip(float beats);
  // Tracks shown as rows in the strip (engine clip and track indices).
  void selectTrack(int32_t clip, int32_t track, bool add);
  const std::vector<std::pair<int32_t, int32_t>>& selectedTracks() const { return selectedTracks_; }
  // Starts video_export in the background for a beat range; false when
  // one runs or the exporter is not there.
  bool renderRangeToVideo(float first, float last, const std::string& output);
  const VideoJob& videoJob() const { return video_; }

  // Edits of the project source (engine clip and track indices, as the
  // strip's rows hold them), written by the source editor and shown from
  // the next frame; each is one undo step.
  EditResult moveKey(int32_t clip, int32_t track, int32_t key, float time, const std::vector<float>& values);
  EditResult setKeyValue(int32_t clip, int32_t track, int32_t key, int32_t component, float value);
  // A key at `localTime` (beats from the clip's start) holding the curve's
  // value there.
  EditResult insertKey(int32_t clip, int32_t track, float localTime);
  EditResult deleteKey(int32_t clip, int32_t track, int32_t key);
  // Makes `values` the parameter's value at the playhead: a key there in
  // the clip that sets it, or its initial value (EditSession::setValueAt).
  EditResult setParamValue(const std::string& param, const std::vector<float>& values);
  // A Hermite key's tangent (0 corner, 1 along the next segment, 2 along
  // the previous one, 3 smooth).
  EditResult setKeyTangents(int32_t clip, int32_t track, int32_t key, int32_t flags);
  // How a clip's tracks ease between their keys (its interpolation kind,
  // 0 step ... 4 hermite).
  EditResult setClipKind(int32_t clip, int32_t kind);
  EditResult undoEdit();
  EditResult redoEdit();
  // "Set a camera key here": the free camera's pose (or the shown camera)
  // as keys at the playhead in the clip that keys the camera there.
  EditResult setCameraKeyHere();
  const EditResult& lastEdit() const { return lastEdit_; }
  // The engine clip and track of a clip's track by their source names.
  bool findTrack(const std::string& clip, const std::string& param, int32_t& c, int32_t& t) const {
    return engineTrackOf(clip, param, c, t);
  }
  const SourceEditor& editor() const { return edits_.editor(); }
  // The selected key of the first selected track (-1: none).
  int32_t selectedKey() const { return selectedKey_; }
  void selectKey(int32_t key) { selectedKey_ = key; }
  // The camera line of the C key for the current beat.
  std::string cameraLine() const;
  // Writes the picture as a PNG into the output folder; the path, or "".
  std::string writePicture();
  // Writes the whole window (panels, badges and all) as a PNG once the
  // next frame is drawn (Shift+P); the path of the last one, or "".
  void writeWindowNextFrame() { windowShotPending_ = true; }
  const std::string& lastWindowShot() const { return lastWindowShot_; }
  // Names of the scene and the clips whose ranges hold `beat`.
  std::string sceneNameAt(float beat) const;
  std::vector<std::string> clipNamesAt(float beat) const;
  uint64_t environmentKey() const;

 private:
  void buildStrip();
  void layoutWindow();
  void applyView();
  void drawWindow();
  void drawPicture(float x, float y, float w, float h);
  void drawTransportBar();
  void drawStrip(float x, float y, float w, float h);
  void drawInspector(float x, float y, float w, float h);
  void drawMessages(float x, float y, float w, float h);
  void drawValueEditor(const std::vector<ParamRow>& rows);
  void drawOverlay();
  void applyFreeCamera();
  void checkRanges();
  void loadBookmarks();
  void saveBookmarks() const;
  void stepCapture();
  bool keyRefOf(int32_t clip, int32_t track, int32_t key, KeyRef& out) const;
  bool clipNameOf(int32_t clip, std::string& out) const;
  bool engineTrackOf(const std::string& clip, const std::string& param, int32_t& c, int32_t& t) const;
  EditResult afterEdit(EditResult result, double startedMs);
  void drawKeyPanel(bool printLayout);
  void printTrackLayout();
  // A note by its key ("" removes it).
  void setNote(const std::string& key, const std::string& text);
  std::string postNodeName(int32_t node) const;
  // Files of a watched folder that existed at the last good load and are
  // gone now; each is named in a note and keeps the running version.
  bool vanishedFiles(const std::string& dir, std::set<std::string>& known, const std::string& what);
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
  int32_t previewScale_ = 1;
  struct FreeCamera {
    bool on = false;
    float position[3] = {0, 0, 0};
    float direction[3] = {0, 0, -1};
    float up[3] = {0, 1, 0};
    float fov = 60.0f;
  } freeCamera_;
  Clip* freeCameraClip_ = nullptr;
  bool windowShotPending_ = false;
  std::string lastWindowShot_;
  void writeWindow();
  EditSession edits_;
  EditResult lastEdit_;
  int32_t selectedKey_ = -1;
  // A key being dragged on the curve: where it would go (written on release).
  struct KeyDrag {
    bool active = false;
    int32_t key = -1, component = 0;
    float time = 0.0f;
    std::vector<float> values;
  } drag_;
  float dragLo_ = 0.0f, dragHi_ = 1.0f;  // the curve's scale while a key is dragged
  bool dragMoved_ = false;
  float keyTime_ = 0.0f, keyValues_[16] = {};  // the key panel's fields
  int32_t layoutPending_ = 0;  // frames until the selected track's key positions are printed
  std::vector<std::string> keyLayout_;
  CaptureJob capture_;
  std::chrono::steady_clock::time_point captureBegan_;
  int32_t captureFrames_ = 0;
  double longestCaptureStep_ = 0.0;  // seconds, of the running capture
  std::string longestCaptureStepName_;
  std::map<std::string, std::string> noteByKey_;
  int32_t capturesStarted_ = 0;
  VideoJob video_;
  std::vector<std::string> rangeWarnings_, notes_;
  std::vector<float> bookmarks_;
  float viewFirst_ = 0.0f, viewLast_ = 1.0f;
  std::vector<std::pair<int32_t, int32_t>> selectedTracks_;
  std::set<std::string> projectFiles_, shaderFiles_;
  // The stage texts of the running programs (what a failed build leaves
  // running), for the environment maps' key.
  std::vector<std::vector<std::string>> runningStages_;
  std::string inspectorFilter_;
  std::string valueParam_;  // the inspector's clicked parameter, whose value is typed
  float valueFields_[16] = {};
  bool valueEditing_ = false;
  std::vector<float> waveMin_, waveMax_;  // the music's envelope, 8 buckets a beat
  float rangeFirst_ = 0.0f, rangeLast_ = 0.0f;  // the range to render to video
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
