// The show end to end on the headless context: openShowDisplay and
// loadShow as the show runs them (the manual music clock stands in for the
// device; the environment maps from the build's cache when it holds them;
// the loading steps without the warm-up renders, which the load-sequence
// test counts and the release runs play), then one beat in each of the
// seven geometry scenes,
// after a few frames that lead up to it. Checks the loading step count, the
// signal colours of the guards, black or flat pictures, that the scenes
// differ, and that the mesh pass changes the G-buffer where the craft is.
// Then the whole show at one frame per beat, from beat 0 to the end: no GL
// error, no guard colour in any pass, and no black or flat frame outside
// the opening and closing fades; it prints the frame count and time.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "app/load_sequence.h"
#include "app/load_steps.h"
#include "app/loading_screen.h"
#include "app/run_demo.h"
#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "devkit/environment_cache.h"
#include "devkit/frame_capture.h"
#include "gl/gl_entry_table.h"
#include "render/render_graph.h"
#include "scenes/geometry_scene.h"
#include "timeline/timeline.h"

namespace {

constexpr int kWidth = 512;  // the reflection pyramid needs nine levels at half this
constexpr int kHeight = 288;
constexpr int kLeadFrames = 3;
constexpr float kBeatsPerFrame = BEATS_PER_SECOND / 30.0f;

// One beat inside each geometry scene, away from its fades.
const float kBeats[7] = {12.0f, 30.0f, 50.0f, 85.0f, 117.0f, 170.0f, 190.0f};

// The whole-show run: every beat from 0 to the last before the end scene
// (at 198 it ends the process); the picture is checked for black or flat
// frames from the end of the opening fade (clear from beat 3.5) to the final
// hit (193; the closing fade is black by 197.5). The show has dark moments (the
// hall before ignition, the breaks), so the whole-show bounds are those of a
// picture with nothing in it: black where the mean is below 2/255 or 98% of
// the pixels are black, flat where the luminance deviation is below 2/255.
constexpr int kLastBeat = 197;
constexpr int kFirstLitBeat = 4;
constexpr int kLastLitBeat = 193;
constexpr float kClosedBeat = 197.75f;  // after the closing fade, before the end at 198

// GL errors of this run; the first few are printed.
int glErrors = 0;
void APIENTRY countErrors(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message, const void*) {
  if (type != GL_DEBUG_TYPE_ERROR) return;
  if (++glErrors <= 10) std::fprintf(stderr, "GL error: %s\n", message);
}

std::vector<float> readColour(uint32_t texture, int* width = nullptr, int* height = nullptr) {
  GLint w = 0, h = 0;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  std::vector<float> pixels(static_cast<size_t>(w) * h * 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  if (width) *width = w;
  if (height) *height = h;
  return pixels;
}

struct Guard {
  const char* pass;
  float r, g, b;
};
// Pixels with exactly a guard's signal colour in rgb.
int countSignal(const std::vector<float>& pixels, const Guard& guard) {
  int n = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) {
    if (pixels[i] == guard.r && pixels[i + 1] == guard.g && pixels[i + 2] == guard.b) ++n;
  }
  return n;
}

const Guard kGuards[4] = {{"coarse", 1000, 0, 0}, {"G-buffer", 0, 1000, 0}, {"final", 1000, 1000, 1000},
                          {"other", 0, 1000, 1000}};

// Guard pixels of every pass of the frame just rendered: the coarse and
// G-buffer passes, the final scene pass and every post node before the last.
void countGuards(int out[4]) {
  EngineContext& context = EngineContext::instance();
  RenderGraph& scene = *context.sceneGraph;
  RenderGraph& post = *context.postGraph;
  out[0] = countSignal(readColour(scene.node(1)->target->colourTexture(0)), kGuards[0]);
  out[1] = countSignal(readColour(scene.node(2)->target->colourTexture(0)), kGuards[1]);
  out[2] = countSignal(readColour(post.node(0)->target->colourTexture(0)), kGuards[2]);
  out[3] = 0;
  for (int32_t n = 1; n < post.nodeCount() - 1; ++n) {
    out[3] += countSignal(readColour(post.node(n)->target->colourTexture(0)), kGuards[3]);
  }
}

struct ShowBeat {
  int beat;
  PictureStats stats;
  int guardPixels[4];
  int glErrors;
};

struct SceneFrame {
  float beat;
  Scene* scene;
  Picture screen;
  PictureStats stats;
  int guardPixels[4];
  std::vector<float> gbuffer[4];  // with the mesh pass
  int meshPixels;                 // G-buffer pixels the mesh pass changed
  int meshPixelsWithMeshLayout;   // of those, with colour 3 alpha 0 as the mesh program writes
};

class ShowEndToEnd : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    ASSERT_EQ(chdir(SHOW_DATA_DIR), 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    prepareManualShow(kWidth, kHeight);
    loadingScreen.sleep = [](uint32_t) {};
    openShowDisplay();
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallbackARB(countErrors, nullptr);
    // loadShow, row by row, with the bar steps each row takes; the
    // environment maps come from the build's cache when it holds them (their
    // capture has its own tests), and the scenes' step takes its bar steps
    // without the 48 warm-up renders (an eighth of this test's renders; the
    // pictures checked here are rendered after lead-in frames of their own).
    LoadOptions load;
    load.warmUp = false;
    useEnvironmentCache(load, EnvironmentCache(defaultEnvironmentCacheDir()));
    for (const LoadStep& step : loadSteps) {
      const uint32_t before = loadingScreen.loadingStep;
      step.work(load);
      barStepsTaken[step.id] = loadingScreen.loadingStep - before;
    }
    loadErrors = glErrors;
    for (float beat : kBeats) frames.push_back(renderScene(beat));
    renderWholeShow();
  }

  static void renderWholeShow() {
    const auto start = std::chrono::steady_clock::now();
    for (int beat = 0; beat <= kLastBeat; ++beat) {
      ShowBeat b{};
      b.beat = beat;
      const int errorsBefore = glErrors;
      renderFrameAt(static_cast<float>(beat));
      const Picture screen = readScreen(kWidth, kHeight);
      b.stats = measure(screen);
      countGuards(b.guardPixels);
      b.glErrors = glErrors - errorsBefore;
      presentFrame();
      const bool guarded = b.guardPixels[0] + b.guardPixels[1] + b.guardPixels[2] + b.guardPixels[3] > 0;
      // Kept next to the test binary, to look at when a check fails.
      if (guarded || b.glErrors > 0 || (beat >= kFirstLitBeat && beat <= kLastLitBeat && !lit(b.stats))) {
        char name[64];
        std::snprintf(name, sizeof name, "%s/e2e_show_beat_%03d.png", E2E_OUTPUT_DIR, beat);
        writePng(name, screen);
      }
      show.push_back(b);
    }
    // The closing fade is complete a little before the end scene starts.
    renderFrameAt(kClosedBeat);
    closing = measure(readScreen(kWidth, kHeight));
    presentFrame();
    wholeShowSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("whole show: %zu frames (one per beat, %dx%d) in %.1f s, %.2f s per frame\n", show.size(), kWidth,
                kHeight, wholeShowSeconds, wholeShowSeconds / static_cast<double>(show.size()));
  }

  static double meanOf(const PictureStats& s) { return (s.mean[0] + s.mean[1] + s.mean[2]) / 3.0; }
  static bool black(const PictureStats& s) { return meanOf(s) < 2.0 || s.blackShare > 0.98; }
  static bool flat(const PictureStats& s) { return s.deviation < 2.0; }
  static bool lit(const PictureStats& s) { return !black(s) && !flat(s); }

  static void renderAt(float beat) {
    renderFrameAt(beat);
  }

  static SceneFrame renderScene(float beat) {
    SceneFrame f{};
    f.beat = beat;
    f.scene = findActiveScene(beat);
    for (int k = kLeadFrames; k > 0; --k) {
      renderFrameAt(beat - kBeatsPerFrame * static_cast<float>(k));
      presentFrame();
    }
    EngineContext& context = EngineContext::instance();
    RenderGraph& scene = *context.sceneGraph;
    const int32_t index = frameIndex;
    renderFrameAt(beat);
    f.screen = readScreen(kWidth, kHeight);
    f.stats = measure(f.screen);
    // Kept next to the test binary, to look at when a check fails.
    char name[64];
    std::snprintf(name, sizeof name, "%s/e2e_beat_%03d.png", E2E_OUTPUT_DIR, static_cast<int>(beat));
    writePng(name, f.screen);
    countGuards(f.guardPixels);
    for (int i = 0; i < 4; ++i) f.gbuffer[i] = readColour(scene.node(2)->target->colourTexture(i));
    presentFrame();

    // The same frame again without the mesh pass: what differs is the craft.
    Clip& clip = f.scene->clip;
    int32_t link = clip.findLink(LINK_MESH, 0);
    if (link >= 0) {
      const int32_t mesh = clip.links.items[link].value;
      clip.links.items[link].value = -1;
      frameIndex = index;
      renderFrameAt(beat);
      clip.links.items[link].value = mesh;
      std::vector<float> without = readColour(scene.node(2)->target->colourTexture(0));
      for (size_t i = 0; i < without.size(); i += 4) {
        bool changed = false;
        for (int c = 0; c < 4; ++c) changed = changed || without[i + c] != f.gbuffer[0][i + c];
        if (!changed) continue;
        ++f.meshPixels;
        if (f.gbuffer[3][i + 3] == 0.0f) ++f.meshPixelsWithMeshLayout;
      }
      presentFrame();
    }
    return f;
  }

  static std::vector<SceneFrame> frames;
  static std::vector<ShowBeat> show;
  static PictureStats closing;
  static double wholeShowSeconds;
  static int loadErrors;
  static uint32_t barStepsTaken[LOAD_STEP_COUNT];
};
std::vector<SceneFrame> ShowEndToEnd::frames;
std::vector<ShowBeat> ShowEndToEnd::show;
double ShowEndToEnd::wholeShowSeconds = 0.0;
PictureStats ShowEndToEnd::closing{};
int ShowEndToEnd::loadErrors = 0;
uint32_t ShowEndToEnd::barStepsTaken[LOAD_STEP_COUNT] = {};

TEST_F(ShowEndToEnd, LoadingFillsTheBarExactlyOnce) {
  EXPECT_EQ(loadingScreen.loadingStep, loadingStepTotal());
  EXPECT_EQ(loadingStepTotal(), 46u);
  // Every row of the load-step table takes the bar steps it counts.
  for (const LoadStep& step : loadSteps) EXPECT_EQ(barStepsTaken[step.id], step.barSteps()) << step.name;
  EngineContext& context = EngineContext::instance();
  EXPECT_EQ(context.scenes.count, 8);
  EXPECT_EQ(context.environmentMapCount(), 1);
  EXPECT_GE(context.meshes.count, 1) << "meshes.dat in " << SHOW_DATA_DIR;
  EXPECT_EQ(loadErrors, 0) << "GL errors while loading";
}

TEST_F(ShowEndToEnd, EveryGeometrySceneRendersAPicture) {
  ASSERT_EQ(frames.size(), 7u);
  for (const SceneFrame& f : frames) {
    ASSERT_NE(f.scene, nullptr) << f.beat;
    std::printf("beat %5.1f  mean (%.1f, %.1f, %.1f)  deviation %.1f  black %.1f%%  mesh pixels %d\n", f.beat,
                f.stats.mean[0], f.stats.mean[1], f.stats.mean[2], f.stats.deviation, 100.0 * f.stats.blackShare,
                f.meshPixels);
    const char* passes[4] = {"coarse", "G-buffer", "final", "post"};
    for (int g = 0; g < 4; ++g) EXPECT_EQ(f.guardPixels[g], 0) << passes[g] << " guard at beat " << f.beat;
    const double mean = (f.stats.mean[0] + f.stats.mean[1] + f.stats.mean[2]) / 3.0;
    EXPECT_GT(mean, 4.0) << "black frame at beat " << f.beat;
    EXPECT_GT(f.stats.deviation, 8.0) << "flat frame at beat " << f.beat;
    EXPECT_LT(f.stats.blackShare, 0.9) << f.beat;
  }
  EXPECT_EQ(glErrors, 0);
}

TEST_F(ShowEndToEnd, ScenesDiffer) {
  for (size_t a = 0; a < frames.size(); ++a) {
    for (size_t b = a + 1; b < frames.size(); ++b) {
      const std::vector<uint8_t>& p = frames[a].screen.rgba;
      const std::vector<uint8_t>& q = frames[b].screen.rgba;
      double difference = 0.0;
      for (size_t i = 0; i < p.size(); ++i) difference += std::abs(static_cast<int>(p[i]) - static_cast<int>(q[i]));
      difference /= static_cast<double>(p.size());
      EXPECT_GT(difference, 3.0) << "beats " << frames[a].beat << " and " << frames[b].beat;
    }
  }
}

TEST_F(ShowEndToEnd, MeshPassWritesTheCraftIntoTheGBuffer) {
  int scenesWithCraft = 0;
  for (const SceneFrame& f : frames) {
    if (f.meshPixels == 0) continue;
    ++scenesWithCraft;
    // Where the mesh pass changed the G-buffer, it wrote its own layout.
    EXPECT_GT(f.meshPixelsWithMeshLayout, f.meshPixels * 9 / 10) << f.beat;
  }
  // The craft is on screen in the scenes after the first one.
  for (size_t i = 1; i < frames.size() - 1; ++i) EXPECT_GT(frames[i].meshPixels, 50) << frames[i].beat;
  EXPECT_GE(scenesWithCraft, 5);
}

TEST_F(ShowEndToEnd, TheWholeShowAtOneFramePerBeat) {
  ASSERT_EQ(show.size(), static_cast<size_t>(kLastBeat + 1));
  for (const ShowBeat& b : show) {
    std::printf("show beat %3d  mean (%.1f, %.1f, %.1f)  deviation %.1f  black %.1f%%\n", b.beat, b.stats.mean[0],
                b.stats.mean[1], b.stats.mean[2], b.stats.deviation, 100.0 * b.stats.blackShare);
    EXPECT_EQ(b.glErrors, 0) << "GL errors at beat " << b.beat;
    for (int g = 0; g < 4; ++g) EXPECT_EQ(b.guardPixels[g], 0) << kGuards[g].pass << " guard at beat " << b.beat;
    if (b.beat < kFirstLitBeat || b.beat > kLastLitBeat) continue;
    EXPECT_FALSE(black(b.stats)) << "black frame at beat " << b.beat;
    EXPECT_FALSE(flat(b.stats)) << "flat frame at beat " << b.beat;
  }
  // The closing fade ends the show in black.
  EXPECT_LT(meanOf(closing), 1.0) << "beat " << kClosedBeat;
  std::printf("whole show: %zu frames in %.1f s\n", show.size(), wholeShowSeconds);
}

}  // namespace
