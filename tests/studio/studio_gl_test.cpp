// The studio loaded once for the whole binary, headless (SDL offscreen,
// llvmpipe) at a small picture (kWidth x kHeight), on a temporary copy of
// data/shaders, data/project and data/images so that the tests can save
// edits into it. Frames are driven by hand: frame(seconds) with the
// wall-clock time the transport should see. The set-up captures the
// environment maps once over frames (the E key, whether or not the cache
// held them) and keeps what each frame of that capture did for the capture
// test; its maps go to the build's cache, where the Xvfb test finds them.
// Every GL error during the run fails the test that caused it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <regex>
#include <set>
#include <thread>

#include <imgui.h>
#include <imgui_internal.h>

#include "core/demo_globals.h"
#include "app/main_loop.h"
#include "audio/music_player.h"
#include "gl/gl_entry_table.h"
#include "core/engine_context.h"
#include "mesh/mesh.h"
#include "seam/window.h"
#include "render/environment_map.h"
#include "render/render_graph.h"
#include "render/image_array.h"
#include "shaders/shader_program_table.h"
#include "shaders/uniform_bindings.h"
#include "shaders/uniform_locations.h"
#include "studio/edit_session.h"
#include "studio/studio.h"
#include "studio/ui_backend.h"
#include "tests/studio/loaded_studio.h"
#include "tests/audio/fake_music_device.h"
#include "timeline/param_slots.h"
#include "timeline/scene.h"
#include "timeline/timeline.h"
#include "tools/project_compiler/project_folder.h"

namespace fs = std::filesystem;

namespace {
Studio* studio = nullptr;
}  // namespace

Studio* loadedStudio() { return studio; }

namespace {
// The picture: small, so that frames are cheap (the checks do not depend on
// its size).
constexpr int32_t kWidth = STUDIO_TEST_WIDTH, kHeight = STUDIO_TEST_HEIGHT;
// The soundtrack on a device that plays nothing: its played count is what
// the test sets (0 after every seek's flush).
FakeMusicDevice* device = nullptr;
MusicPlayer* music = nullptr;
fs::path dataCopy;
int glErrors = 0;

void APIENTRY countErrors(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message, const void*) {
  if (type != GL_DEBUG_TYPE_ERROR) return;
  if (++glErrors <= 10) std::fprintf(stderr, "GL error: %s\n", message);
}

std::string readText(const fs::path& path) {
  std::string text;
  project::readWholeFile(path.string(), text);
  return text;
}

// Written as an editor does: a new file renamed over the old one.
void saveText(const fs::path& path, const std::string& text) {
  const fs::path temporary = path.string() + ".swp~";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << text;
  }
  fs::rename(temporary, path);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Frames until `done` holds (the watcher sees saves within a few frames).
template <typename Done>
bool framesUntil(Done done, int limit = 40) {
  for (int i = 0; i < limit; ++i) {
    studio->frame(0.0);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

float value(int32_t slot) { return EngineContext::instance().params.values.items[slot]; }

// One frame of the set-up's capture: the map in use and the progress shown
// before it, what its step rendered.
struct CaptureFrame {
  const EnvironmentMap* inUse;
  float progress;
  CaptureJob::Work work;
};
struct SetUpCapture {
  bool started = false;   // the E key started one
  int32_t steps = 0;      // the job's step count when it began
  int32_t capturesStarted = 0;
  const EnvironmentMap* before = nullptr;  // in use when it began
  uint32_t beforeLevel0 = 0;               // that map's level 0 then
  std::vector<CaptureFrame> frames;
  const EnvironmentMap* after = nullptr;   // in use once it was done
  int glErrors = 0;                        // while it ran
} setUpCapture;

class StudioEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    char name[] = "/tmp/studio_data_XXXXXX";
    dataCopy = fs::path(mkdtemp(name));
    fs::copy(STUDIO_SOURCE_DATA_DIR "/shaders", dataCopy / "shaders");
    fs::copy(STUDIO_SOURCE_DATA_DIR "/project", dataCopy / "project");
    fs::copy(STUDIO_SOURCE_DATA_DIR "/images", dataCopy / "images");
    StudioOptions options;
    options.dataDir = dataCopy.string();
    options.binDir = SHOW_DATA_DIR;
    options.outputDir = dataCopy.string();
    options.cacheDir = STUDIO_CACHE_DIR;
    options.width = kWidth;
    options.height = kHeight;
    options.windowWidth = 800;
    options.windowHeight = 560;
    device = new FakeMusicDevice();
    music = new MusicPlayer(device);
    ASSERT_TRUE(music->load(SHOW_DATA_DIR "/music.ogg"));
    options.music = music;
    studio = new Studio();
    ASSERT_TRUE(studio->start(options));
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallbackARB(countErrors, nullptr);
    ASSERT_TRUE(studio->errors().empty()) << studio->errors()[0];
    // One capture over frames, checked by the capture test: E before the
    // first frame (it takes the place of the capture that maps missing
    // from the cache would start), at the smallest preview scale (the
    // frames between its steps need not be full size).
    EngineContext& context = EngineContext::instance();
    SetUpCapture& c = setUpCapture;
    c.before = context.environmentMap(0);
    c.beforeLevel0 = c.before->cubeTextures.items[0];
    glErrors = 0;
    studio->setPreviewScale(4);
    studio->key('e');
    c.started = studio->capturing();
    c.steps = studio->captureJob().stepCount();
    c.capturesStarted = studio->capturesStarted();
    while (studio->capturing() && c.frames.size() < 10000) {
      const CaptureFrame before{context.environmentMap(0), studio->captureProgress(), {}};
      studio->frame(0.0);
      c.frames.push_back(before);
      c.frames.back().work = studio->captureJob().lastWork();
    }
    c.after = context.environmentMap(0);
    c.glErrors = glErrors;
    studio->setPreviewScale(1);
    studio->frame(0.0);
    ASSERT_FALSE(studio->capturing());
    ASSERT_FALSE(studio->environmentStale());
  }
  void TearDown() override {
    music->stop();
    fs::remove_all(dataCopy);
  }
};

class StudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glErrors = 0;
    Transport& t = studio->transport();
    t.setPlaying(false);
    t.clearLoop();
    while (t.speed() < 1.0) t.faster();
    while (t.speed() > 1.0) t.slower();
  }
  void TearDown() override { EXPECT_EQ(glErrors, 0) << "GL errors"; }
};

uint32_t samplesAt(float beat) { return static_cast<uint32_t>(std::ceil(static_cast<double>(beat) * SAMPLES_PER_BEAT)); }

// Waits until the worker has carried out the seeks asked for so far.
bool musicSettled(int32_t flushes) {
  for (int i = 0; i < 2000 && device->flushes.load() < flushes; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return device->flushes.load() >= flushes;
}

TEST_F(StudioTest, ASeekMovesTheMusicAndTheNextFrameRendersThatBeat) {
  Transport& t = studio->transport();
  studio->key(KEY_SPACE);
  for (float beat : {12.0f, 85.5f, 170.0f}) {
    const int32_t flushes = device->flushes.load();
    t.seek(beat);
    studio->frame(0.02);
    ASSERT_TRUE(studio->musicFollowing());
    EXPECT_NEAR(static_cast<double>(music->position()), beat * 26198.02, 2048.0) << beat;
    EXPECT_NEAR(demoTime, beat, 1e-3f);
    EXPECT_EQ(lastScene, findActiveScene(beat)) << beat;
    EXPECT_EQ(studio->sceneNameAt(beat), beat < 21 ? "ignition" : (beat < 101 ? "drop" : "climax"));
    // The device plays on: the picture follows its count.
    ASSERT_TRUE(musicSettled(flushes + 1));
    device->setPosition(samplesAt(1.0f));
    studio->frame(0.02);
    EXPECT_NEAR(demoTime, beat + 1.0f, 1e-3f) << "one beat of music later";
  }
  studio->key(KEY_SPACE);
  studio->frame(0.02);
  EXPECT_FALSE(studio->musicFollowing()) << "paused, the music is paused too";
}

TEST_F(StudioTest, PauseHoldsTheBeatAndKeepsRendering) {
  studio->transport().seek(50.0f);
  studio->frame(0.5);  // the seek's frame starts the frame count afresh
  const int32_t frames = frameIndex;
  for (int i = 0; i < 3; ++i) studio->frame(0.5);
  EXPECT_FLOAT_EQ(studio->transport().beat(), 50.0f);
  EXPECT_FLOAT_EQ(demoTime, 50.0f);
  EXPECT_EQ(frameIndex, frames + 3) << "paused, frames still render (temporal passes settle)";
}

TEST_F(StudioTest, ALoopWrapsAtItsEndOnTheWallClockAndWithTheMusic) {
  Transport& t = studio->transport();
  t.seek(30.0f);
  studio->key('l');  // 4 beats: 28..32
  ASSERT_EQ(t.loopLength(), 4);
  // At speed 2 the music is paused and muted; the wall clock moves on.
  studio->key('s');
  studio->key(KEY_SPACE);
  ASSERT_TRUE(t.playing());
  studio->frame(0.5 * 60.0 / 101.0);  // one beat at speed 2
  EXPECT_FALSE(studio->musicFollowing());
  EXPECT_NEAR(demoTime, 31.0f, 1e-3f);
  studio->frame(0.75 * 60.0 / 101.0);  // to 32.5: wraps to 28.5
  EXPECT_NEAR(demoTime, 28.5f, 1e-3f);
  // At speed 1 the music plays; its count passing the loop's end wraps the
  // picture and moves the music back to the loop.
  studio->key('s', true);
  const int32_t flushes = device->flushes.load();
  studio->frame(0.02);
  ASSERT_TRUE(studio->musicFollowing());
  ASSERT_TRUE(musicSettled(flushes + 1));
  device->setPosition(samplesAt(4.0f));  // 28.5 + 4 = 32.5
  studio->frame(0.02);
  EXPECT_NEAR(demoTime, 28.5f, 1e-3f);
  EXPECT_NEAR(static_cast<double>(music->position()), 28.5 * 26198.02, 2048.0);
  studio->key('l');
  studio->key('l');
  studio->key('l');
  EXPECT_EQ(t.loopLength(), 0);
}

TEST_F(StudioTest, KeysMoveTheTransport) {
  Transport& t = studio->transport();
  const struct {
    int32_t key;
    float from, to;
  } cases[] = {{KEY_RIGHT, 12.0f, 13.0f}, {KEY_LEFT, 12.0f, 11.0f}, {KEY_UP, 13.0f, 16.0f},
               {KEY_DOWN, 13.0f, 12.0f},  {KEY_PAGE_DOWN, 22.0f, 37.0f}, {KEY_PAGE_UP, 22.0f, 21.0f},
               {KEY_HOME, 99.0f, 0.0f}};
  for (const auto& c : cases) {
    t.seek(c.from);
    studio->key(c.key);
    EXPECT_FLOAT_EQ(t.beat(), c.to) << "key " << c.key;
  }
  // A chord with Ctrl (or Alt) is not its letter: a maker's Ctrl+S changes
  // no speed, Ctrl+E starts no capture, Ctrl+L sets no loop.
  const size_t marks = studio->bookmarks().size();
  for (int32_t letter : {'s', 'e', 'l', 'b', 'f'}) {
    PlatformEvent chord;
    chord.kind = PlatformEvent::Key;
    chord.key = letter;
    chord.control = true;
    EXPECT_TRUE(studio->handleEvent(chord));
  }
  EXPECT_EQ(t.speed(), 1.0);
  EXPECT_FALSE(studio->capturing());
  EXPECT_EQ(t.loopLength(), 0);
  EXPECT_FALSE(studio->freeCamera());
  EXPECT_EQ(studio->bookmarks().size(), marks);
  // Scrubbing: a press on the strip seeks, a drag follows, a move after the
  // release does nothing; a press on the picture does not seek.
  studio->frame(0.0);  // lays the window out
  const StripLayout& strip = studio->strip();
  auto mouse = [](PlatformEvent::Kind kind, float x, float y) {
    PlatformEvent e;
    e.kind = kind;
    e.x = static_cast<int32_t>(x);
    e.y = static_cast<int32_t>(y);
    EXPECT_TRUE(studio->handleEvent(e));
  };
  // The panels see the pointer on the frame after an event; a press where
  // the pointer has just arrived acts on the frame after that.
  const float y = strip.y + 20.0f;
  mouse(PlatformEvent::MouseDown, strip.xOfBeat(100.0f), y);
  studio->frame(0.0);
  studio->frame(0.0);
  EXPECT_NEAR(t.beat(), 100.0f, 1.0f);
  mouse(PlatformEvent::MouseMove, strip.xOfBeat(140.0f), 5.0f);  // dragged off the strip: still scrubbing
  studio->frame(0.0);
  EXPECT_NEAR(t.beat(), 140.0f, 1.0f);
  mouse(PlatformEvent::MouseUp, strip.xOfBeat(140.0f), y);
  studio->frame(0.0);
  mouse(PlatformEvent::MouseMove, strip.xOfBeat(20.0f), y);
  studio->frame(0.0);
  EXPECT_NEAR(t.beat(), 140.0f, 1.0f);
  mouse(PlatformEvent::MouseDown, strip.xOfBeat(20.0f), strip.y - 50.0f);
  studio->frame(0.0);
  studio->frame(0.0);
  EXPECT_NEAR(t.beat(), 140.0f, 1.0f);
  mouse(PlatformEvent::MouseUp, 0.0f, 0.0f);
  studio->frame(0.0);
  // The wheel zooms the strip around the pointer; "all" shows the show again.
  const float span = studio->viewLastBeat() - studio->viewFirstBeat();
  studio->zoomStrip(0.25f, 100.0f);
  EXPECT_NEAR(studio->viewLastBeat() - studio->viewFirstBeat(), span * 0.25f, 0.01f);
  EXPECT_LE(studio->viewFirstBeat(), 100.0f);
  EXPECT_GE(studio->viewLastBeat(), 100.0f);
  studio->frame(0.0);
  mouse(PlatformEvent::MouseDown, strip.xOfBeat(101.0f), y);
  studio->frame(0.0);
  studio->frame(0.0);
  mouse(PlatformEvent::MouseUp, strip.xOfBeat(101.0f), y);
  studio->frame(0.0);
  EXPECT_NEAR(t.beat(), 101.0f, 0.25f) << "a zoomed strip scrubs finer";
  studio->zoomStrip(1e6f, 0.0f);
  EXPECT_FLOAT_EQ(studio->viewLastBeat() - studio->viewFirstBeat(), span);
}

TEST_F(StudioTest, AProjectEditChangesTheNextFramesParameterValues) {
  // Only the show's grade clip keys the grain.
  const int32_t slot = SLOT_GRAIN_STRENGTH;
  studio->transport().seek(60.0f);
  studio->frame(0.0);
  const float before = value(slot);
  ASSERT_FLOAT_EQ(before, 0.35f);
  const fs::path show = dataCopy / "project/10_show.txt";
  const std::string original = readText(show);
  saveText(show, replaced(original, "grain.strength            @0 0.35", "grain.strength            @0 0.5"));
  EXPECT_TRUE(framesUntil([&] { return value(slot) != before; }));
  EXPECT_FLOAT_EQ(value(slot), 0.5f);
  EXPECT_FLOAT_EQ(studio->transport().beat(), 60.0f) << "swapped in at the same beat";
  saveText(show, original);
  EXPECT_TRUE(framesUntil([&] { return value(slot) == before; }));
}

TEST_F(StudioTest, OnlyEditsOfWhatTheCaptureSeesMakeTheEnvironmentMapsStale) {
  const fs::path show = dataCopy / "project/10_show.txt";
  const fs::path liftoff = dataCopy / "project/23_liftoff.txt";
  const std::string showText = readText(show), liftoffText = readText(liftoff);
  // The grain is read by the final composite only, after the capture.
  saveText(show, replaced(showText, "grain.strength            @0 0.35", "grain.strength            @0 0.5"));
  studio->reloadProject();
  EXPECT_FALSE(studio->environmentStale());
  // The lift-off fog holds at the capture time (beat 50) and the scene
  // programs read it.
  saveText(liftoff, replaced(liftoffText, "fog.exponent      @0 8", "fog.exponent      @0 9"));
  studio->reloadProject();
  EXPECT_TRUE(studio->environmentStale());
  saveText(liftoff, liftoffText);
  saveText(show, showText);
  studio->reloadProject();
  EXPECT_FALSE(studio->environmentStale()) << "undone before the capture ran";
}

TEST_F(StudioTest, ABrokenProjectFileKeepsTheRunningVersionAndNamesFileAndLine) {
  const int32_t slot = SLOT_COMPOSITE_EXPOSURE;
  studio->transport().seek(60.0f);
  studio->frame(0.0);
  const float before = value(slot);
  const fs::path show = dataCopy / "project/10_show.txt";
  const std::string original = readText(show);
  saveText(show, replaced(original, "composite.exposure        @0 0.75", "composite.exposure        @0 oops"));
  ASSERT_TRUE(framesUntil([&] { return !studio->errors().empty(); }));
  EXPECT_NE(studio->errors()[0].find(show.string() + ":5:"), std::string::npos) << studio->errors()[0];
  EXPECT_FLOAT_EQ(value(slot), before);
  saveText(show, original);
  EXPECT_TRUE(framesUntil([&] { return studio->errors().empty(); })) << "the next good save clears the error";
}

TEST_F(StudioTest, ABrokenShaderKeepsTheRunningProgramAndNamesFileAndLine) {
  studio->transport().seek(60.0f);  // a lattice beat
  studio->frame(0.0);
  const uint32_t running = shaderPrograms.programName(PROGRAM_SCENE_LATTICE);
  const fs::path lattice = dataCopy / "shaders/scene_lattice.glsl";
  const std::string original = readText(lattice);
  // A statement where none may stand, on line 3 of the file.
  std::string broken = original;
  size_t third = broken.find('\n', broken.find('\n') + 1) + 1;
  broken.insert(third, "this is not glsl;\n");
  const int32_t captures = studio->capturesStarted();
  saveText(lattice, broken);
  ASSERT_TRUE(framesUntil([&] { return !studio->errors().empty(); }));
  const std::vector<std::string> errors = studio->errors();
  EXPECT_NE(errors[0].find(lattice.string() + ":3:"), std::string::npos) << errors[0];
  EXPECT_EQ(shaderPrograms.programName(PROGRAM_SCENE_LATTICE), running) << "the old program keeps running";
  // What runs did not change, so neither did what the maps capture.
  for (int i = 0; i < 3; ++i) studio->frame(0.0);
  EXPECT_FALSE(studio->environmentStale());
  EXPECT_FALSE(studio->capturing());
  EXPECT_EQ(studio->capturesStarted(), captures) << "a failed scene save started a capture";
  glErrors = 0;  // a failed compile is not a GL error, but drivers may say otherwise
  saveText(lattice, original);
  EXPECT_TRUE(framesUntil([&] { return studio->errors().empty(); }));
  EXPECT_NE(shaderPrograms.programName(PROGRAM_SCENE_LATTICE), running) << "the good save rebuilt it";
}

// Pixels where some channel differs by more than `threshold`.
int64_t pixelsDiffering(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int threshold) {
  int64_t count = 0;
  for (size_t i = 0; i + 3 < a.size(); i += 4) {
    bool differs = false;
    for (size_t c = 0; c < 3; ++c) differs |= std::abs(a[i + c] - b[i + c]) > threshold;
    count += differs ? 1 : 0;
  }
  return count;
}

double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double sum = 0.0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
  return sum / static_cast<double>(a.size());
}

TEST_F(StudioTest, RebuildingProgramsFromUnchangedTextsKeepsThePicture) {
  // The rebuild must carry everything the programs need (uniform lists,
  // samplers, values set once at load). Paused frames of one beat differ a
  // little by themselves (the jitter sequence moves on): the frame after the
  // rebuild may differ from the one before no more than two frames without
  // (the control is the largest of three such steps: one step alone varies).
  studio->transport().seek(117.0f);
  for (int i = 0; i < 4; ++i) studio->frame(0.0);
  std::vector<uint8_t> a(kWidth * kHeight * 4), b(a.size()), c(a.size());
  studio->picture().read(b.data());
  double control = 0.0;
  for (int i = 0; i < 3; ++i) {
    a.swap(b);
    studio->frame(0.0);
    studio->picture().read(b.data());
    control = std::max(control, meanDifference(a, b));
  }
  for (const char* file : {"scene_framework.glsl", "final_composite.frag.glsl", "temporal_accumulation.frag.glsl",
                           "ambient_occlusion.frag.glsl", "feedback_glow.frag.glsl"})
    studio->reloadShaderFile(file);
  ASSERT_TRUE(studio->errors().empty());
  studio->frame(0.0);
  studio->picture().read(c.data());
  EXPECT_LE(meanDifference(b, c), control * 1.5 + 0.5) << "control " << control;
}

TEST_F(StudioTest, ThePictureIsTheShowsWholeFrame) {
  // The studio's frame against the show's own frame of the same beat drawn
  // into the picture over its whole size (as the show draws into its
  // screen-sized window). After the panels were drawn over the window, a
  // picture that kept their viewport showed a corner of the frame, enlarged.
  // Paused frames of one beat differ a little by themselves (the jitter
  // sequence moves on): the control is the larger of two steps between
  // studio frames.
  studio->transport().seek(12.0f);
  for (int i = 0; i < 4; ++i) studio->frame(0.0);
  std::vector<uint8_t> a(kWidth * kHeight * 4), b(a.size()), c(a.size());
  studio->picture().read(b.data());
  double control = 0.0;
  for (int i = 0; i < 2; ++i) {
    a.swap(b);
    studio->frame(0.0);
    studio->picture().read(b.data());
    control = std::max(control, meanDifference(a, b));
  }
  glViewport(0, 0, kWidth, kHeight);
  stepShowFrameAt(12.0f);
  studio->picture().read(c.data());
  EXPECT_LE(meanDifference(b, c), control * 2.0 + 1.0) << "control " << control;
  studio->frame(0.0);
}

// The show's image array (array 0) as the GL holds it now, every layer.
std::vector<uint8_t> imageLayers() {
  const ImageArray& array = *EngineContext::instance().imageArrays.items[0];
  std::vector<uint8_t> pixels(static_cast<size_t>(array.width) * array.height * 4 * array.layerCount);
  glBindTexture(GL_TEXTURE_2D_ARRAY, array.texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  return pixels;
}

bool sameLayer(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int layer) {
  const size_t size = a.size() / static_cast<size_t>(EngineContext::instance().imageArrays.items[0]->layerCount);
  return std::equal(a.begin() + static_cast<ptrdiff_t>(size * layer),
                    a.begin() + static_cast<ptrdiff_t>(size * (layer + 1)),
                    b.begin() + static_cast<ptrdiff_t>(size * layer));
}

std::vector<uint8_t> picture() {
  std::vector<uint8_t> pixels(kWidth * kHeight * 4);
  studio->picture().read(pixels.data());
  return pixels;
}

// The 1-based number of the line of `text` that starts with `start`.
int lineOf(const std::string& text, const std::string& start) {
  const size_t at = text.find("\n" + start);
  EXPECT_NE(at, std::string::npos) << start;
  return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(at + 1), '\n')) + 1;
}

TEST_F(StudioTest, AnImageSourceEditReplacesItsLayersFromTheNextFrame) {
  // Beat 12: the title card (layer 5) is laid over the picture at full
  // opacity; its subtitle is in the frame.
  studio->transport().seek(12.0f);
  for (int i = 0; i < 3; ++i) studio->frame(0.0);
  const std::vector<uint8_t> before = imageLayers();
  const std::vector<uint8_t> a = picture();
  studio->frame(0.0);
  const std::vector<uint8_t> b = picture();
  const int64_t control = pixelsDiffering(a, b, 96);
  const fs::path cards = dataCopy / "images/cards.txt";
  const std::string original = readText(cards);
  saveText(cards, replaced(original, "\"A MACHINE WAKES IN A CATHEDRAL OF LIGHT\"", "\"A MACHINE\""));
  ASSERT_TRUE(framesUntil([&] { return !sameLayer(before, imageLayers(), 5); }));
  EXPECT_TRUE(studio->errors().empty()) << studio->errors()[0];
  const std::vector<uint8_t> edited = imageLayers();
  for (int layer = 0; layer < 8; ++layer) EXPECT_EQ(sameLayer(before, edited, layer), layer != 5) << "layer " << layer;
  // Paused frames of one beat differ a little by themselves (the jitter
  // sequence moves on); the lost words differ by far more.
  const int64_t lost = pixelsDiffering(b, picture(), 96);
  EXPECT_GT(lost, control * 4 + 250 * kWidth * kHeight / (640 * 360))
      << "control " << control << ": the frame shows the new card";
  EXPECT_FALSE(studio->environmentStale()) << "the cards are laid over the picture after the capture";
  // The unchanged source makes again what the build embedded, byte for byte.
  saveText(cards, original);
  EXPECT_TRUE(framesUntil([&] { return imageLayers() == before; }));
}

TEST_F(StudioTest, ABrokenImageSourceKeepsTheRunningLayersAndNamesFileAndLine) {
  const std::vector<uint8_t> before = imageLayers();
  const fs::path cards = dataCopy / "images/cards.txt";
  const std::string original = readText(cards);
  const std::string broken =
      replaced(original, "style title       display-semibold 140", "style title       display-semibold big");
  saveText(cards, broken);
  ASSERT_TRUE(framesUntil([&] { return !studio->errors().empty(); }));
  const std::string where = cards.string() + ":" + std::to_string(lineOf(broken, "style title")) + ":";
  EXPECT_NE(studio->errors()[0].find(where), std::string::npos) << studio->errors()[0];
  EXPECT_TRUE(imageLayers() == before) << "the running layers stay";
  saveText(cards, original);
  EXPECT_TRUE(framesUntil([&] { return studio->errors().empty(); })) << "the next good save clears the error";
}

// Every vertex position of the craft (mesh 0), read back from its GL buffers.
std::vector<float> craftPositions() {
  static const auto getBufferSubData =
      reinterpret_cast<PFNGLGETBUFFERSUBDATAPROC>(platformGetProcAddress("glGetBufferSubData"));
  std::vector<float> out;
  auto visit = [&](const MeshNode& node, auto& self) -> void {
    if (node.bufferCount > 0 && node.positions.count > 0) {
      const size_t at = out.size();
      out.resize(at + 3 * static_cast<size_t>(node.positions.count));
      glBindBuffer(GL_ARRAY_BUFFER, node.buffers[0]);
      getBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(float) * 3 * node.positions.count),
                       out.data() + at);
    }
    for (uint32_t c = 0; c < node.childCount; ++c) self(node.children[c], self);
  };
  Mesh& mesh = *EngineContext::instance().mesh(0);
  for (int32_t i = 0; i < mesh.nodeCount; ++i) visit(*mesh.node(i), visit);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return out;
}

TEST_F(StudioTest, AMeshSourceEditSwapsInTheNewCraft) {
  studio->transport().seek(60.0f);
  studio->frame(0.0);
  const Mesh* running = EngineContext::instance().mesh(0);
  const std::vector<float> before = craftPositions();
  ASSERT_FALSE(before.empty());
  // The arm's root joint stands at its offset's initial value, and the arm
  // is built around it.
  const fs::path params = dataCopy / "project/params.txt";
  const std::string original = readText(params);
  saveText(params, replaced(original, "arm.leftRootOffset                3   -1.1 0 0.4",
                            "arm.leftRootOffset                3   -1.3 0 0.4"));
  ASSERT_TRUE(framesUntil([&] { return EngineContext::instance().mesh(0) != running; }));
  EXPECT_TRUE(studio->errors().empty()) << studio->errors()[0];
  EXPECT_EQ(studio->lastReload().what, "mesh");
  EXPECT_NE(craftPositions(), before);
  EXPECT_TRUE(studio->environmentStale()) << "the maps capture the craft";
  // Undone before the capture runs: the build's craft again, the maps kept.
  saveText(params, original);
  studio->reloadProject();
  EXPECT_EQ(craftPositions(), before);
  EXPECT_FALSE(studio->environmentStale());
  studio->frame(0.0);
}

TEST_F(StudioTest, ABrokenMeshSourceKeepsTheRunningCraftAndLayersAndNamesFileAndLine) {
  // The hull atlas feeds both the image layers 0..2 and the craft's
  // texture coordinates: both keep their running versions.
  studio->transport().seek(60.0f);
  studio->frame(0.0);
  const Mesh* running = EngineContext::instance().mesh(0);
  const std::vector<uint8_t> layers = imageLayers();
  const fs::path atlas = dataCopy / "images/hull_atlas.txt";
  const std::string original = readText(atlas);
  const std::string broken =
      replaced(original, "region fin         644 404  956 716  none", "region fin 644 404 956 none");
  saveText(atlas, broken);
  ASSERT_TRUE(framesUntil([&] { return studio->errors().size() >= 2; }));
  const std::string where = atlas.string() + ":" + std::to_string(lineOf(broken, "region fin")) + ":";
  for (const std::string& e : studio->errors()) EXPECT_NE(e.find(where), std::string::npos) << e;
  EXPECT_EQ(EngineContext::instance().mesh(0), running);
  EXPECT_TRUE(imageLayers() == layers);
  // The good save generates what the build embedded: nothing to capture again.
  saveText(atlas, original);
  EXPECT_TRUE(framesUntil([&] { return studio->errors().empty(); })) << "the next good save clears the errors";
  EXPECT_EQ(EngineContext::instance().mesh(0), running) << "the same craft as the running one is not swapped";
  EXPECT_TRUE(imageLayers() == layers);
  EXPECT_FALSE(studio->environmentStale());
}

// The active uniform locations of a linked program, as the GL reports them.
std::set<int32_t> activeLocations(uint32_t program) {
  std::set<int32_t> out;
  GLint active = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &active);
  for (GLint i = 0; i < active; ++i) {
    char name[256];
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
    const GLint location = glGetUniformLocation(program, name);
    if (location != -1) out.insert(location);
  }
  return out;
}

std::set<int32_t> recordedLocations(int32_t program) {
  const DynArray<int32_t>& list = *EngineContext::instance().uniformLocations.items[program];
  return std::set<int32_t>(list.items, list.items + list.count);
}

float uniformValue(int32_t program, int32_t location) {
  static const auto getUniformfv = reinterpret_cast<PFNGLGETUNIFORMFVPROC>(platformGetProcAddress("glGetUniformfv"));
  float value[4] = {};
  getUniformfv(shaderPrograms.programName(program), location, value);
  return value[0];
}

TEST_F(StudioTest, ARebuiltProgramGetsTheUniformsItsNewTextReads) {
  // The engine sets a uniform only where the program's recorded list has
  // it: a rebuild whose text starts reading one must be given its value
  // from the next frame on, and one whose text stops reading one must not
  // be sent it. The chromatic aberration declares the post graph's time
  // (LOCATION_TIME) without reading it, and reads the texel size (LOCATION_TEXEL_SIZE).
  // Programs start with every uniform at 0, so a value the engine did not
  // send reads back as 0.
  constexpr int32_t program = PROGRAM_CHROMATIC_ABERRATION;
  constexpr int32_t kTime = LOCATION_TIME, kTexelSize = LOCATION_TEXEL_SIZE;
  studio->transport().seek(117.0f);
  studio->frame(0.0);
  ASSERT_FALSE(hasUniform(program, kTime));
  ASSERT_TRUE(hasUniform(program, kTexelSize));
  const fs::path file = dataCopy / "shaders/chromatic_aberration.frag.glsl";
  const std::string original = readText(file);
  const struct {
    const char* from;
    const char* to;
    int32_t location;
    bool read;
  } cases[] = {
      {"if (strength == 0.0) {", "if (strength == 0.0 || time < -1.0) {", kTime, true},
      {"vec2 aspect = vec2(texelSize.y / texelSize.x, 1.0);", "vec2 aspect = vec2(16.0 / 9.0, 1.0);", kTexelSize,
       false},
  };
  for (const auto& c : cases) {
    const uint32_t before = shaderPrograms.programName(program);
    saveText(file, replaced(original, c.from, c.to));
    studio->reloadShaderFile(file.filename().string());
    ASSERT_TRUE(studio->errors().empty()) << studio->errors()[0];
    ASSERT_NE(shaderPrograms.programName(program), before);
    EXPECT_EQ(recordedLocations(program), activeLocations(shaderPrograms.programName(program))) << c.to;
    EXPECT_EQ(hasUniform(program, c.location), c.read) << c.to;
    glErrors = 0;
    studio->frame(0.0);
    EXPECT_EQ(glErrors, 0) << c.to;
    // The post graph's time is the scene's local time (16 at beat 117).
    if (c.read) {
      EXPECT_FLOAT_EQ(uniformValue(program, c.location), demoTime - lastScene->clip.start) << c.to;
    }
  }
  saveText(file, original);
  studio->reloadShaderFile(file.filename().string());
  EXPECT_FALSE(hasUniform(program, kTime));
  EXPECT_TRUE(hasUniform(program, kTexelSize));
  studio->frame(0.0);
}

// The line of `text` that holds `part`.
std::string lineWith(const std::string& text, const std::string& part) {
  const size_t at = text.find(part);
  if (at == std::string::npos) return "";
  const size_t begin = text.rfind('\n', at) + 1;
  return text.substr(begin, text.find('\n', at) - begin);
}

TEST_F(StudioTest, ADeletedProjectFileKeepsItsClipsAndSaysSo) {
  const fs::path reveal = dataCopy / "project/22_reveal.txt";
  const std::string text = readText(reveal);
  const int32_t clips = EngineContext::instance().clips.count;
  studio->transport().seek(30.0f);
  studio->frame(0.0);
  const std::vector<std::string> before = studio->clipNamesAt(30.0f);
  fs::remove(reveal);
  ASSERT_TRUE(framesUntil([&] { return !studio->notes().empty(); }));
  EXPECT_NE(studio->notes()[0].find("22_reveal.txt was deleted"), std::string::npos) << studio->notes()[0];
  EXPECT_EQ(EngineContext::instance().clips.count, clips);
  EXPECT_EQ(studio->clipNamesAt(30.0f), before) << "the Reveal clips stay";
  saveText(reveal, text);
  EXPECT_TRUE(framesUntil([&] { return studio->notes().empty(); })) << "the file back clears the note";
  EXPECT_EQ(EngineContext::instance().clips.count, clips);
}

TEST_F(StudioTest, ValuesOutsideTheirRangeAreWarnedWithFileAndLine) {
  const fs::path reveal = dataCopy / "project/22_reveal.txt";
  const std::string text = readText(reveal);
  EXPECT_TRUE(studio->rangeWarnings().empty()) << studio->rangeWarnings()[0];
  // The first key of reveal.low's field of view, whatever it is now.
  const std::string fov = lineWith(text, "  camera.fov  ");
  const std::string first = fov.substr(0, fov.find(' ', fov.find("@0 ") + 3));
  ASSERT_NE(fov.find("@0 "), std::string::npos) << fov;
  saveText(reveal, replaced(text, first, "  camera.fov        @0 -500"));
  ASSERT_TRUE(framesUntil([&] { return !studio->rangeWarnings().empty(); }));
  const std::string& w = studio->rangeWarnings()[0];
  EXPECT_NE(w.find("22_reveal.txt:"), std::string::npos) << w;
  EXPECT_NE(w.find("-500"), std::string::npos) << w;
  saveText(reveal, text);
  EXPECT_TRUE(framesUntil([&] { return studio->rangeWarnings().empty(); }));
}

TEST_F(StudioTest, TheSaveToFrameFigureIsTakenWhenTheFrameIsDone) {
  const fs::path show = dataCopy / "project/10_show.txt";
  const std::string original = readText(show);
  saveText(show, replaced(original, "grain.strength            @0 0.35", "grain.strength            @0 0.4"));
  ASSERT_TRUE(framesUntil([&] { return studio->lastReload().what == "project" && studio->lastReload().shown; }));
  EXPECT_GT(studio->lastReload().saveToFrameMs, 0.0);
  studio->reloadProject();
  EXPECT_FALSE(studio->lastReload().shown) << "no figure before the frame that shows it";
  studio->frame(0.0);
  EXPECT_TRUE(studio->lastReload().shown);
  saveText(show, original);
  framesUntil([&] { return studio->lastReload().shown && value(SLOT_GRAIN_STRENGTH) == 0.35f; });
}

// Every face of every level of a map, as floats.
std::vector<float> mapTexels(const EnvironmentMap& map) {
  std::vector<float> texels;
  for (int32_t level = 0; level < map.cubeTextures.count; ++level) {
    const int32_t size = map.cubeSizes.items[level];
    glBindTexture(GL_TEXTURE_CUBE_MAP, map.cubeTextures.items[level]);
    for (const CubeFace& face : CUBE_FACES) {
      const size_t at = texels.size();
      texels.resize(at + static_cast<size_t>(size) * size * 4);
      glGetTexImage(face.target, 0, GL_RGBA, GL_FLOAT, texels.data() + at);
    }
  }
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  return texels;
}

TEST_F(StudioTest, ACaptureRunsInSmallStepsWhileTheOldMapsStayInUse) {
  // The set-up's capture, frame by frame.
  EngineContext& context = EngineContext::instance();
  const SetUpCapture& c = setUpCapture;
  ASSERT_TRUE(c.started) << "E starts a capture";
  ASSERT_FALSE(c.frames.empty());
  float progress = -1.0f;
  int64_t filterSamples = 0;
  for (size_t f = 0; f < c.frames.size(); ++f) {
    const CaptureFrame& frame = c.frames[f];
    EXPECT_EQ(frame.inUse, c.before) << "frame " << f;
    EXPECT_GT(frame.progress, progress) << "frame " << f;
    progress = frame.progress;
    // A step renders one capture (six faces) or one bounded part of a filter level.
    EXPECT_TRUE(frame.work.faces == 0 || frame.work.faces == 6) << "frame " << f;
    EXPECT_FALSE(frame.work.faces > 0 && frame.work.filterSamples > 0) << "frame " << f;
    EXPECT_LE(frame.work.filterSamples, CaptureJob::kFilterPartWork) << "frame " << f;
    filterSamples += frame.work.filterSamples;
  }
  EXPECT_EQ(static_cast<int32_t>(c.frames.size()), c.steps) << "one step a frame";
  // Per map: the clearing, two captures and the three filters' 30 levels at least.
  EXPECT_GE(c.steps, context.environmentMapCount() * (1 + 2 + 30));
  int64_t wholeFilters = 0;
  for (int32_t level = 1; level < ENVIRONMENT_LEVELS; ++level) {
    wholeFilters += filterLevelWork(level, 0.02f, false) + filterLevelWork(level, 0.2f, false) +
                    filterLevelWork(level, 0.2f, true);
  }
  EXPECT_GE(filterSamples, wholeFilters * context.environmentMapCount()) << "every level filtered whole";
  EXPECT_NE(c.after, c.before) << "the new maps are swapped in at the end";
  EXPECT_EQ(context.environmentMap(0), c.after);
  EXPECT_EQ(c.before->cubeTextures.items[0], c.beforeLevel0) << "the old maps were never written";
  EXPECT_EQ(c.glErrors, 0) << "GL errors during the capture";

  // The next capture is made in the maps the last one swapped out: nothing
  // piles up. Its first steps write them, never the maps in use; the cache
  // (which the finished capture filled) then ends it.
  EXPECT_EQ(studio->captureJob().spare(0), c.before);
  studio->key('e');
  ASSERT_TRUE(studio->capturing());
  EXPECT_EQ(studio->capturesStarted(), c.capturesStarted + 1);
  EXPECT_EQ(studio->captureJob().spare(0), c.before) << "a new capture made new maps";
  const uint32_t level0 = c.after->cubeTextures.items[0];
  for (int i = 0; i < 4 && studio->capturing(); ++i) studio->frame(0.0);  // the clearing, a capture, filter parts
  EXPECT_EQ(context.environmentMap(0), c.after);
  EXPECT_EQ(c.after->cubeTextures.items[0], level0);
  studio->recaptureEnvironment();
  EXPECT_FALSE(studio->capturing()) << "the maps of the key from the cache end a running capture";
  EXPECT_EQ(context.environmentMap(0), c.after);
  studio->frame(0.0);
}

// Every face of every level of `to` from `from` (the same sizes).
void copyMap(const EnvironmentMap& from, EnvironmentMap& to, int32_t endLevel) {
  for (int32_t level = 0; level < endLevel; ++level) {
    const int32_t size = from.cubeSizes.items[level];
    glCopyImageSubData(from.cubeTextures.items[level], GL_TEXTURE_CUBE_MAP, 0, 0, 0, 0, to.cubeTextures.items[level],
                       GL_TEXTURE_CUBE_MAP, 0, 0, 0, 0, size, size, 6);
    glBindTexture(GL_TEXTURE_CUBE_MAP, to.cubeTextures.items[level]);
    glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
  }
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

TEST_F(StudioTest, TheFilterInPartsGivesTheWholeFiltersMaps) {
  // Two maps from the level 0 of the one in use (a captured scene): one
  // filtered whole, the other in parts, each level cut into bands of the
  // atlas's rows. The first pass filters every level from level 0, the
  // separate pass each level from its own content (what the first left),
  // so a band missed or drawn twice in either shows in every level after.
  // The filter's other strength (the middle pass) draws the same atlas
  // layout with more samples per pixel.
  EngineContext& context = EngineContext::instance();
  const EnvironmentMap& inUse = *context.environmentMap(0);
  EnvironmentMap whole, parted;
  for (EnvironmentMap* map : {&whole, &parted}) {
    map->createTextures();
    copyMap(inUse, *map, 1);
  }
  whole.filter(0.02f, false);
  whole.filter(0.2f, true);
  // Every level in seven parts (bands of uneven heights), more than the
  // capture's own cut makes of most.
  int32_t fewestParts = 1 << 30;
  const auto filterInParts = [&](float strength, bool separate) {
    parted.beginFilter(separate);
    for (int32_t level = 1; level < ENVIRONMENT_LEVELS; ++level) {
      const int64_t work = filterLevelWork(level, strength, separate);
      const int32_t parts = filterLevelParts(level, strength, separate, (work + 6) / 7);
      fewestParts = std::min(fewestParts, parts);
      for (int32_t p = 0; p < parts; ++p) parted.filterPart(level, strength, separate, p, parts);
    }
    parted.endFilter(separate);
  };
  filterInParts(0.02f, false);
  filterInParts(0.2f, true);
  EXPECT_EQ(fewestParts, 7) << "every level is cut";
  const std::vector<float> a = mapTexels(parted), b = mapTexels(whole);
  ASSERT_EQ(a.size(), b.size());
  size_t differing = 0;
  for (size_t t = 0; t < a.size(); ++t) differing += std::fabs(a[t] - b[t]) <= 1.0f / 255.0f ? 0 : 1;
  EXPECT_EQ(differing, 0u);
  // The filtered levels hold a scene, not the cleared maps' black.
  const size_t level0 = static_cast<size_t>(6 * ENVIRONMENT_CAPTURE_SIZE * ENVIRONMENT_CAPTURE_SIZE * 4);
  double sum = 0.0;
  for (size_t t = level0; t < b.size(); t += 4) sum += b[t] + b[t + 1] + b[t + 2];
  EXPECT_GT(sum / static_cast<double>((b.size() - level0) / 4), 0.01);
  for (EnvironmentMap* map : {&whole, &parted}) {
    for (int32_t level = 0; level < map->cubeTextures.count; ++level) {
      GLuint name = map->cubeTextures.items[level];
      glDeleteTextures(1, &name);
    }
    GLuint framebuffers[2] = {map->captureFramebuffer, map->filterFramebuffer};
    glDeleteFramebuffers(2, framebuffers);
  }
  studio->frame(0.0);
}

TEST_F(StudioTest, TheFreeCameraChangesThePictureNeverTheProject) {
  studio->transport().seek(60.0f);  // the rig drives the camera here
  studio->frame(0.0);
  const float* camera = EngineContext::instance().params.values.items + SLOT_CAMERA_POSITION;
  const float shown[3] = {camera[0], camera[1], camera[2]};
  const std::string project = readText(dataCopy / "project/25_flight.txt");
  studio->setFreeCamera(true);
  studio->key('w');  // forward a quarter unit
  studio->moveFreeCamera(0.0f, 0.0f, 1.0f, 0.3f, 0.0f);
  studio->frame(0.0);
  const float* free = studio->freeCameraPosition();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(camera[i], free[i], 1e-5f) << i;
  EXPECT_GT(camera[1], shown[1] + 0.5f) << "moved up";
  EXPECT_NE(std::find(studio->badges().begin(), studio->badges().end(), "FREE CAMERA"), studio->badges().end());
  EXPECT_EQ(readText(dataCopy / "project/25_flight.txt"), project);
  studio->setFreeCamera(false);
  studio->frame(0.0);
  EXPECT_NEAR(camera[0], shown[0], 1e-5f);
  EXPECT_NEAR(camera[1], shown[1], 1e-5f);
  EXPECT_TRUE(studio->badges().empty());
}

TEST_F(StudioTest, PreviewScaleRendersASmallerPictureAndBack) {
  studio->transport().seek(60.0f);
  for (int32_t scale : {2, 4, 1}) {
    studio->setPreviewScale(scale);
    studio->frame(0.0);
    studio->frame(0.0);
    EXPECT_EQ(studio->picture().width(), std::max(16, kWidth / scale));
    EXPECT_EQ(studio->picture().height(), std::max(16, kHeight / scale));
    EXPECT_EQ(screenWidth, std::max(16, kWidth / scale));
  }
  EXPECT_FALSE(studio->environmentStale()) << "the preview size is not what the maps capture";
}

TEST_F(StudioTest, BadgesSayWhatThePictureIsAndZeroRestoresIt) {
  studio->transport().seek(12.0f);
  studio->frame(0.0);
  EXPECT_TRUE(studio->badges().empty());
  studio->key('v');
  studio->key('v');
  studio->key('3');
  studio->frame(0.0);
  const std::vector<std::string> badges = studio->badges();
  ASSERT_EQ(badges.size(), 2u);
  EXPECT_EQ(badges[0], "VIEW 3: albedo");
  EXPECT_EQ(badges[1], "POST NODE 2: temporal accumulation");
  studio->key('0');
  studio->frame(0.0);
  EXPECT_EQ(studio->postOutput(), 0) << "0 is the whole picture again";
  EXPECT_EQ(studio->diagnosticView(), 0);
  EXPECT_TRUE(studio->badges().empty());
}

// Lines of `after` that differ from `before` (the same line count).
std::vector<std::string> changedLines(const std::string& before, const std::string& after) {
  std::vector<std::string> a, b, out;
  std::stringstream sa(before), sb(after);
  for (std::string l; std::getline(sa, l);) a.push_back(l);
  for (std::string l; std::getline(sb, l);) b.push_back(l);
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
    if (i >= a.size() || i >= b.size() || a[i] != b[i]) out.push_back(i < b.size() ? b[i] : "");
  return out;
}

TEST_F(StudioTest, KeyEditsFromThePanelsRewriteTheirLinesAndReachTheNextFrame) {
  const fs::path reveal = dataCopy / "project/22_reveal.txt";
  const std::string original = readText(reveal);
  int32_t c = -1, k = -1;
  ASSERT_TRUE(studio->findTrack("reveal.low", "camera.fov", c, k));
  studio->transport().seek(24.0f);
  studio->frame(0.0);
  const float fovBefore = value(SLOT_CAMERA_FOV);
  // Up to its second key: "  camera.fov        @0 <first value>" and the
  // padding before "@4".
  const std::string fov = lineWith(original, "  camera.fov  ");
  const std::string head = fov.substr(0, fov.find("@4"));
  ASSERT_NE(fov.find("@4"), std::string::npos) << fov;
  // Each edit, then undo and redo: the one line it touches, as expected.
  struct Step {
    const char* what;
    std::function<EditResult()> edit;
    std::string line;  // the camera.fov line afterwards
  } steps[] = {
      {"drag key 2 to @3.5 = 38", [&] { return studio->moveKey(c, k, 1, 3.5f, {38.0f}); }, head + "@3.5 38"},
      {"type 37.25 into key 2", [&] { return studio->setKeyValue(c, k, 1, 0, 37.25f); }, head + "@3.5 37.25"},
      {"undo", [&] { return studio->undoEdit(); }, head + "@3.5 38"},
      {"redo", [&] { return studio->redoEdit(); }, head + "@3.5 37.25"},
  };
  for (const Step& step : steps) {
    const std::string before = readText(reveal);
    const EditResult result = step.edit();
    ASSERT_TRUE(result.ok) << step.what << ": " << result.message;
    const std::string after = readText(reveal);
    EXPECT_EQ(changedLines(before, after), std::vector<std::string>{step.line}) << step.what;
    studio->frame(0.0);
    EXPECT_TRUE(studio->errors().empty()) << step.what;
  }
  EXPECT_NE(value(SLOT_CAMERA_FOV), fovBefore) << "the next frame shows the edit";
  EXPECT_GT(studio->lastReload().saveToFrameMs, 0.0);
  // An insert on the curve holds the curve's value; a delete takes it out.
  ASSERT_TRUE(studio->insertKey(c, k, 2.0f).ok);
  studio->frame(0.0);
  EXPECT_EQ(EngineContext::instance().clips.items[c]->tracks.items[k].keys.count, 3);
  ASSERT_TRUE(studio->deleteKey(c, k, 1).ok);
  studio->frame(0.0);
  EXPECT_EQ(EngineContext::instance().clips.items[c]->tracks.items[k].keys.count, 2);
  // The easing: the clip's kind word, in the engine from the next frame
  // (stepped, the field of view holds its first key, 44, up to the last).
  const int32_t kind = EngineContext::instance().clips.items[c]->interpolation;
  const std::string beforeKind = readText(reveal);
  const EditResult stepped = studio->setClipKind(c, 0);
  ASSERT_TRUE(stepped.ok) << stepped.message;
  EXPECT_EQ(changedLines(beforeKind, readText(reveal)), std::vector<std::string>{"clip reveal.low 21 25 step"});
  studio->frame(0.0);
  EXPECT_EQ(EngineContext::instance().clips.items[c]->interpolation, 0);
  EXPECT_FLOAT_EQ(value(SLOT_CAMERA_FOV), 44.0f);
  ASSERT_TRUE(studio->undoEdit().ok);
  studio->frame(0.0);
  EXPECT_EQ(EngineContext::instance().clips.items[c]->interpolation, kind);
  EXPECT_EQ(readText(reveal), beforeKind);
  // A key's tangent, a corner: in the engine's key from the next frame.
  const EditResult corner = studio->setKeyTangents(c, k, 0, 0);
  ASSERT_TRUE(corner.ok) << corner.message;
  studio->frame(0.0);
  EXPECT_EQ(EngineContext::instance().clips.items[c]->tracks.items[k].keys.items[0].flags, 0);
  ASSERT_TRUE(studio->undoEdit().ok);
  studio->frame(0.0);
  EXPECT_EQ(EngineContext::instance().clips.items[c]->tracks.items[k].keys.items[0].flags, 3);
  // Someone else saves the file: the studio's undo never writes over it.
  const std::string theirs = replaced(readText(reveal), "# Close circle", "# A close circle");
  saveText(reveal, theirs);
  framesUntil([&] { return studio->lastReload().what == "project"; });
  const EditResult refused = studio->undoEdit();
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(readText(reveal), theirs);
  saveText(reveal, original);
  framesUntil([&] { return value(SLOT_CAMERA_FOV) == fovBefore; });
}

TEST_F(StudioTest, ACameraKeySetFromTheFreeCameraLandsInTheClipsCameraTracks) {
  const fs::path reveal = dataCopy / "project/22_reveal.txt";
  const std::string original = readText(reveal);
  studio->transport().seek(22.0f);  // reveal.low keys the camera here
  studio->frame(0.0);
  studio->setFreeCamera(true);
  studio->moveFreeCamera(0.5f, 0.0f, 0.25f, 0.1f, 0.0f);
  studio->frame(0.0);
  const float* free = studio->freeCameraPosition();
  const float x = free[0];
  EXPECT_EQ(readText(reveal), original) << "the free camera alone changes nothing";
  const EditResult result = studio->setCameraKeyHere();
  ASSERT_TRUE(result.ok) << result.message;
  const std::string after = readText(reveal);
  const std::vector<std::string> lines = changedLines(original, after);
  ASSERT_EQ(lines.size(), 4u) << "the four camera tracks of reveal.low, nothing else";
  for (const char* param : {"camera.position", "camera.direction", "camera.up", "camera.fov"})
    EXPECT_NE(lineWith(after, param).find("@1 "), std::string::npos) << lineWith(after, param);
  char position[32];
  std::snprintf(position, sizeof position, "@1 %.4g", static_cast<double>(x));
  EXPECT_NE(lineWith(after, "camera.position").find(std::string(position).substr(0, 6)), std::string::npos)
      << lineWith(after, "camera.position") << " / " << position;
  studio->setFreeCamera(false);
  studio->frame(0.0);
  EXPECT_NEAR(value(SLOT_CAMERA_POSITION), x, 1e-3f) << "the show's camera is there now";
  ASSERT_TRUE(studio->undoEdit().ok);
  EXPECT_EQ(readText(reveal), original);
  studio->frame(0.0);
}

TEST_F(StudioTest, OverlayAndDiagnosticKeysDrawWithoutGlErrors) {
  studio->transport().seek(12.0f);
  studio->key(KEY_F1);
  ASSERT_TRUE(studio->overlayVisible());
  studio->frame(0.0);
  studio->frame(0.0);  // the profiler has results from the second frame on
  studio->key('3');
  studio->key('v');
  studio->frame(0.0);
  EXPECT_EQ(studio->diagnosticView(), 3);
  EXPECT_EQ(studio->postOutput(), 1);
  studio->key('0');
  EXPECT_EQ(studio->postOutput(), 0);
  studio->key('v', true);  // backwards from the picture: the last node
  EXPECT_EQ(studio->postOutput(), EngineContext::instance().postGraph->nodeCount() - 1);
  studio->key('v');
  studio->key(KEY_F1);
  studio->frame(0.0);
  EXPECT_FALSE(studio->overlayVisible());
  EXPECT_EQ(studio->postOutput(), 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(StudioTest, ADoubleClickThatASlowFrameHeldInsertsAKeyOnTheCurve) {
  const fs::path reveal = dataCopy / "project/22_reveal.txt";
  const std::string original = readText(reveal);
  int32_t c = -1, k = -1;
  ASSERT_TRUE(studio->findTrack("reveal.low", "camera.fov", c, k));
  studio->selectTrack(c, k, false);
  if (studio->selectedTracks().empty()) studio->selectTrack(c, k, false);  // it was the only row: the first call took it off
  ASSERT_EQ(studio->selectedTracks().size(), 1u);
  studio->transport().seek(22.0f);
  studio->frame(0.0);
  studio->frame(0.0);
  const StripLayout& strip = studio->strip();
  ASSERT_GT(strip.curveBottom, strip.curveTop);
  const Clip& clip = *EngineContext::instance().clips.items[c];
  const int32_t keys = clip.tracks.items[k].keys.count;
  // Midway between the track's two keys, under the curve's middle.
  PlatformEvent e;
  e.x = static_cast<int32_t>(strip.xOfBeat(clip.start + 2.0f));
  e.y = static_cast<int32_t>((strip.curveTop + strip.curveBottom) * 0.5f);
  e.kind = PlatformEvent::MouseMove;
  studio->handleEvent(e);
  studio->frame(0.0);
  // Both clicks come before the next frame, as they do when a frame takes
  // longer than a double click.
  for (PlatformEvent::Kind kind : {PlatformEvent::MouseDown, PlatformEvent::MouseUp, PlatformEvent::MouseDown,
                                   PlatformEvent::MouseUp}) {
    e.kind = kind;
    studio->handleEvent(e);
  }
  for (int i = 0; i < 3; ++i) studio->frame(0.0);
  EXPECT_EQ(EngineContext::instance().clips.items[c]->tracks.items[k].keys.count, keys + 1);
  EXPECT_TRUE(readText(reveal) != original) << "the key is written to the source";
  studio->selectTrack(c, k, false);  // off again
  if (readText(reveal) != original) {
    saveText(reveal, original);
    framesUntil([&] { return EngineContext::instance().clips.items[c]->tracks.items[k].keys.count == keys; });
  }
}

TEST_F(StudioTest, EscapeInATextFieldLeavesTheFieldNotTheStudio) {
  PlatformEvent escape;
  escape.kind = PlatformEvent::Key;
  escape.key = KEY_ESCAPE;
  studio->frame(0.0);
  ASSERT_FALSE(ui::wantsKeyboard());
  EXPECT_FALSE(studio->handleEvent(escape)) << "no field has the keyboard: Escape quits";
  // A click into the inspector's filter field gives it the keyboard.
  ImGuiWindow* panel = ImGui::FindWindowByName("Parameters at the playhead");
  ASSERT_NE(panel, nullptr);
  PlatformEvent e;
  e.x = static_cast<int32_t>(panel->ContentRegionRect.Min.x + 30.0f);
  e.y = static_cast<int32_t>(panel->ContentRegionRect.Min.y + 8.0f);
  for (PlatformEvent::Kind kind : {PlatformEvent::MouseMove, PlatformEvent::MouseDown, PlatformEvent::MouseUp}) {
    e.kind = kind;
    studio->handleEvent(e);
    studio->frame(0.0);
  }
  studio->frame(0.0);
  ASSERT_TRUE(ui::wantsKeyboard()) << "the filter field did not take the keyboard";
  EXPECT_TRUE(studio->handleEvent(escape)) << "Escape in the field ended the studio";
  // A click on the picture lets the field go.
  e.x = static_cast<int32_t>(studio->strip().x + 40.0f);
  e.y = 60;
  for (PlatformEvent::Kind kind : {PlatformEvent::MouseMove, PlatformEvent::MouseDown, PlatformEvent::MouseUp}) {
    e.kind = kind;
    studio->handleEvent(e);
    studio->frame(0.0);
  }
  studio->frame(0.0);
  EXPECT_FALSE(ui::wantsKeyboard());
}

TEST_F(StudioTest, EveryInspectorColumnHoldsItsWidestCell) {
  // Beat 5: clips with long names set the camera; their file:line follows.
  studio->transport().seek(5.0f);
  // Columns that fit their cells take the widths of the frame before.
  for (int i = 0; i < 3; ++i) studio->frame(0.0);
  ImGuiWindow* panel = ImGui::FindWindowByName("Parameters at the playhead");
  ASSERT_NE(panel, nullptr);
  ImGuiTable* table = ImGui::TableFindByID(panel->GetID("##params"));
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->ColumnsCount, 2);
  for (int c = 0; c < table->ColumnsCount; ++c) {
    const ImGuiTableColumn& column = table->Columns[c];
    EXPECT_GT(column.ContentMaxXUnfrozen, column.WorkMinX) << "column " << c << " drew nothing";
    EXPECT_LE(column.ContentMaxXUnfrozen, column.WorkMaxX + 0.5f)
        << "column " << c << " cuts its cells: " << column.ContentMaxXUnfrozen - column.WorkMinX << " px of text in "
        << column.WorkMaxX - column.WorkMinX << " px";
  }
}

TEST_F(StudioTest, PngAndCameraLine) {
  studio->transport().seek(60.0f);
  studio->frame(0.0);
  const std::string path = studio->writePicture();
  ASSERT_FALSE(path.empty());
  EXPECT_GT(fs::file_size(path), 1000u);
  // The camera line is a set of keys to paste into a clip: four tracks at
  // one key time, with the values the frame used.
  const std::string line = studio->cameraLine();
  const float* camera = EngineContext::instance().params.values.items + SLOT_CAMERA_POSITION;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(line, m, std::regex(R"(camera\.position  @([-0-9.e]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+))")))
      << line;
  EXPECT_NEAR(std::stof(m[2]), camera[0], 1e-3f);
  EXPECT_NEAR(std::stof(m[4]), camera[2], 1e-3f);
  for (const char* track : {"camera.direction @", "camera.up        @", "camera.fov       @"})
    EXPECT_NE(line.find(track), std::string::npos) << track;
  // Another beat's camera left in the table (the environment maps' key
  // evaluates their capture time) does not reach the line.
  float* values = EngineContext::instance().params.values.items;
  std::fill(values + SLOT_CAMERA_POSITION, values + SLOT_CAMERA_POSITION + 10, 7.0f);
  EXPECT_EQ(studio->cameraLine(), line);
}

TEST_F(StudioTest, TheEndSceneDoesNotEndTheStudio) {
  studio->transport().seek(500.0f);
  studio->frame(0.0);  // would end the process if the end scene ran
  EXPECT_FLOAT_EQ(studio->transport().beat(), 198.0f);
}
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new StudioEnvironment());
  return RUN_ALL_TESTS();
}

TEST_F(StudioTest, AnEditSessionsKeyEditAndItsUndoReachTheNextFrames) {
  // The editing session writes the source; the studio reloads it as a save.
  const int32_t slot = SLOT_GRAIN_STRENGTH;
  studio->transport().seek(60.0f);
  studio->frame(0.0);
  const float before = value(slot);
  const fs::path show = dataCopy / "project/10_show.txt";
  const std::string original = readText(show);
  EditSession session;
  std::string error;
  ASSERT_TRUE(session.open((dataCopy / "project").string(), error)) << error;
  const std::vector<ParamRow> rows = session.inspector().rowsAt(60.0f, "grain.strength");
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_FALSE(rows[0].writers.empty());
  EXPECT_FLOAT_EQ(rows[0].value[0], before);
  const ParamWriter& writer = rows[0].writers.back();
  EXPECT_EQ(writer.file, show.string());
  EditResult result = session.editor().setKeyValue({writer.clip, "grain.strength", writer.keyBefore}, 0, 0.5f);
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_TRUE(framesUntil([&] { return value(slot) == 0.5f; }));
  EXPECT_TRUE(studio->errors().empty());
  session.projectChanged();  // the watcher's report of the session's own write
  result = session.editor().undo();
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_TRUE(framesUntil([&] { return value(slot) == before; }));
  EXPECT_EQ(readText(show), original);
}
