// The studio's file side without a GL context: the folder watcher (inotify
// and the polling fallback, saves in place and by rename), the shader
// folder's stage texts against the embedded ones, driver messages placed in
// files, and the strip's beat mapping and lane packing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "shaders/shader_program_table.h"
#include "studio/file_watcher.h"
#include "studio/shader_reload.h"
#include "studio/strip_layout.h"
#include "studio/studio.h"
#include "studio/video_job.h"

namespace fs = std::filesystem;

namespace {
// mkdtemp replaces the X characters in place, so the name must be a writable array. The folder is
// new on every call, and the caller removes it.
fs::path freshDir() {
  char name[] = "/tmp/studio_files_XXXXXX";
  return fs::path(mkdtemp(name));
}

// Overwrites the file in place. The stream closes on return, so the whole text has been handed to
// the system before the caller looks for a change.
void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Changes reported within two seconds.
std::vector<std::string> changesSoon(FileWatcher& watcher) {
  // Returns the first non-empty batch, so a change noticed later is left for the next call. An
  // empty result means all 40 tries, 50 ms apart, saw nothing.
  for (int i = 0; i < 40; ++i) {
    std::vector<std::string> c = watcher.changes();
    if (!c.empty()) return c;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

// The parameter is passed to watch(): true asks for polling, false for inotify.
class FileWatcherTest : public ::testing::TestWithParam<bool> {};

TEST_P(FileWatcherTest, ReportsSavesInPlaceAndByRenameOnce) {
  const fs::path dir = freshDir();
  writeFile(dir / "a.glsl", "one");
  FileWatcher watcher;
  watcher.pollMilliseconds = 20;
  ASSERT_TRUE(watcher.watch(dir.string(), GetParam()));
  EXPECT_EQ(watcher.polling(), GetParam());
  EXPECT_TRUE(watcher.changes().empty()) << "nothing saved yet";

  // Longer than the 20 ms poll interval. The save also grows the file from 3 to 11 bytes, so its
  // size differs even if its time stamp does not.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  writeFile(dir / "a.glsl", "two, longer");
  EXPECT_EQ(changesSoon(watcher), std::vector<std::string>{(dir / "a.glsl").string()});

  // An editor's save: a new file renamed over the old one.
  writeFile(dir / "a.glsl.tmp~", "three");
  fs::rename(dir / "a.glsl.tmp~", dir / "a.glsl");
  std::vector<std::string> seen = changesSoon(watcher);
  // Looks for the file among the reported names instead of comparing the whole list, so other
  // names in the batch, such as the temporary file's, do not fail the test.
  EXPECT_NE(std::find(seen.begin(), seen.end(), (dir / "a.glsl").string()), seen.end());
  // Three poll intervals, enough for a repeated report to appear.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_TRUE(watcher.changes().empty()) << "each change is reported once";
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(InotifyAndPolling, FileWatcherTest, ::testing::Values(false, true));

TEST(FileWatcher, RefusesAMissingFolder) {
  FileWatcher watcher;
  EXPECT_FALSE(watcher.watch("/nonexistent/studio/folder"));
}

TEST(ShaderFolder, EveryProgramsStageTextsFromTheFolderEqualTheEmbeddedOnes) {
  // If the studio's reading of data/shaders drifted from the embed step, an
  // unchanged file would rebuild a different program.
  const std::string dir = STUDIO_SOURCE_DATA_DIR "/shaders";
  for (int32_t p = 0; p < SHADER_PROGRAM_COUNT; ++p) {
    std::vector<std::string> sources;
    std::vector<std::vector<std::string>> files;
    std::string error;
    ASSERT_TRUE(programSourcesFromFolder(dir, p, sources, files, error)) << error;
    // Must hold before the loop below: with too many sources, first + s would run on into the next
    // program's stages, as all programs share one flat array.
    ASSERT_EQ(static_cast<int32_t>(sources.size()), ShaderProgramTable::stageCounts[p]) << "program " << p;
    const int32_t first = ShaderProgramTable::firstStage(p);
    for (size_t s = 0; s < sources.size(); ++s)
      EXPECT_EQ(sources[s], ShaderProgramTable::stages[first + static_cast<int32_t>(s)].source)
          << "program " << p << " stage " << s;
  }
}

TEST(ShaderFolder, ProgramsUsingAFile) {
  const std::string dir = STUDIO_SOURCE_DATA_DIR "/shaders";
  // Vectors compare element by element, so the order of the programs is checked too.
  EXPECT_EQ(programsUsingFile(dir, "scene_framework.glsl"),
            (std::vector<int32_t>{PROGRAM_SCENE_HALL, PROGRAM_SCENE_LATTICE}));
  EXPECT_EQ(programsUsingFile(dir, "scene_hall.glsl"), (std::vector<int32_t>{PROGRAM_SCENE_HALL}));
  EXPECT_EQ(programsUsingFile(dir, "mesh.geom.glsl"), (std::vector<int32_t>{PROGRAM_MESH}));
  EXPECT_EQ(programsUsingFile(dir, "fullscreen_b.vert.glsl"),
            (std::vector<int32_t>{PROGRAM_LENS_GHOSTS, PROGRAM_SCENE_HALL, PROGRAM_SCENE_LATTICE, PROGRAM_LINE_BLUR}));
  EXPECT_TRUE(programsUsingFile(dir, "bindings.txt").empty());
}

TEST(ShaderErrors, DriverMessagesNameTheReadableFileAndLine) {
  const std::vector<std::vector<std::string>> composed = {
      {"fullscreen_b.vert.glsl"}, {"scene_toolkit.glsl", "scene_hall.glsl", "scene_framework.glsl"}};
  const struct {
    const char* log;
    const char* expected;
  } cases[] = {
      {"stage 1:\n0:12(5): error: a\n", "d/scene_toolkit.glsl:12: error: a"},
      {"stage 1:\n2:40(1): error: b\n", "d/scene_framework.glsl:40: error: b"},
      {"stage 1:\n1:7(3): warning: c\n", "d/scene_hall.glsl:7: warning: c"},
      {"stage 0:\n0:3(9): error: d\n", "d/fullscreen_b.vert.glsl:3: error: d"},
      {"error: linking failed\n", "d/fullscreen_b.vert.glsl: error: linking failed"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = locateShaderErrors("d", c.log, composed);
    ASSERT_EQ(lines.size(), 1u) << c.log;
    EXPECT_EQ(lines[0], c.expected);
  }
}

TEST(StripLayout, BeatsAndPixelsMapBothWaysAndClamp) {
  // 396 pixels over 198 beats is 2 pixels a beat, so beat 99 lies at 10 + 198 = 208. Unclamped,
  // pixel 0 would give beat -5 and pixel 1000 beat 495.
  StripLayout s;
  s.x = 10.0f;
  s.width = 396.0f;
  s.firstBeat = 0.0f;
  s.lastBeat = 198.0f;
  EXPECT_FLOAT_EQ(s.xOfBeat(99.0f), 208.0f);
  EXPECT_NEAR(s.beatOfX(s.xOfBeat(37.0f)), 37.0f, 1e-4f);
  EXPECT_FLOAT_EQ(s.beatOfX(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(s.beatOfX(1000.0f), 198.0f);
}

TEST(StripLayout, LanesNeverHoldOverlappingBlocks) {
  // Beat 5 is covered by "all", "a" and "e", so three lanes are the least possible. They suffice:
  // "all" alone, then "a" and "b", then "e", "c" and "d".
  std::vector<StripBlock> blocks = {{0, 206, 0, "all"}, {0, 21, 0, "a"}, {21, 37, 0, "b"}, {10, 30, 0, "c"},
                                    {30, 40, 0, "d"},   {5, 6, 0, "e"}};
  const int32_t lanes = packLanes(blocks, 8);
  EXPECT_EQ(lanes, 3);
  for (size_t i = 0; i < blocks.size(); ++i)
    for (size_t j = i + 1; j < blocks.size(); ++j)
      if (blocks[i].lane == blocks[j].lane) {
        // Blocks that only touch may share a lane, as "a" ending at 21 and "b" starting there.
        EXPECT_TRUE(blocks[i].end <= blocks[j].start || blocks[j].end <= blocks[i].start)
            << blocks[i].label << " and " << blocks[j].label;
      }
  // Two lanes cannot keep these blocks apart, so only the returned count is checked.
  EXPECT_EQ(packLanes(blocks, 2), 2) << "the lane count is capped";
}
}  // namespace

TEST(Badges, EveryWayThePictureDiffersFromTheShowsIsNamed) {
  struct Case {
    int32_t view, post;
    bool freeCamera;
    int32_t loop;
    double speed;
    bool playing, silent;
    int32_t scale;
    std::vector<std::string> badges;
  } cases[] = {
      {0, 0, false, 0, 1.0, true, false, 1, {}},
      {0, 0, false, 0, 1.0, false, true, 1, {}},  // paused: no music to miss
      {5, 0, false, 0, 1.0, false, false, 1, {"VIEW 5: reflections"}},
      {0, 2, false, 0, 1.0, false, false, 1, {"POST NODE 2: node name"}},
      {0, 0, true, 8, 0.5, true, true, 4, {"FREE CAMERA", "LOOP 8", "SPEED 0.5x", "MUSIC SILENT", "PREVIEW 1/4"}},
  };
  // Whole lists are compared, which fixes the badges' order as well: view, post node, camera,
  // loop, speed, music, preview scale.
  for (const Case& c : cases)
    EXPECT_EQ(pictureBadges(c.view, c.post, "node name", c.freeCamera, c.loop, c.speed, c.playing, c.silent, c.scale),
              c.badges);
}

TEST(VideoJob, RunsTheProgramWithoutAShellAndReadsItsProgress) {
  // The shell here is the started program itself. It takes the arguments after its script as $0
  // and $1, so "--out" and "x.mp4" change nothing. The carriage return makes the second bar
  // overwrite the first, as a live progress line does.
  VideoJob job;
  // A stand-in exporter: its bar, then its end.
  ASSERT_TRUE(job.start("/bin/sh", {"-c", "printf '[##--]  2/4 frames\\r[####]  4/4 frames\\n'; echo done >&2; exit 3",
                                    "--out", "x.mp4"}));
  EXPECT_FALSE(job.start("/bin/sh", {"-c", "true"})) << "one job at a time";
  // At most 500 polls, 10 ms apart: a job that never ends fails the checks after about five
  // seconds instead of hanging the test.
  for (int i = 0; i < 500 && job.running(); ++i) {
    job.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  job.poll();
  EXPECT_FALSE(job.running());
  EXPECT_EQ(job.done(), 4);
  EXPECT_EQ(job.total(), 4);
  EXPECT_EQ(job.exitCode(), 3);
  // The script writes this word to stderr, so that stream has to be read as well as the progress
  // on stdout.
  EXPECT_EQ(job.lastLine(), "done");
  // A program that cannot be run is reported by start() itself, not later through an exit code.
  EXPECT_FALSE(job.start("/no/such/exporter", {}));
}
