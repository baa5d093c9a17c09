// The project compiler: a small source compiled and read back by the
// engine's reader, and the messages for sources the reader must not get.
#include <gtest/gtest.h>

#include <string>

#include "app/project_reader.h"
#include "tests/timeline/timeline_fixture.h"
#include "timeline/scene.h"
#include "tools/project_compiler/encoder.h"
#include "tools/project_compiler/params_file.h"
#include "tools/project_compiler/png_table.h"
#include "tools/project_compiler/project_source.h"

namespace {

const char* kParams =
    "0 0 time.override 1 -1\n"
    "1 1 glow 1 0.5\n"
    "2 2 camera.position 3 1 1 1  # a comment\n";

const char* kSource =
    "scene end end 30 32\n"
    "scene first geometry 0 30\n"
    "  link scene_program scene_hall\n"  // by name: link 3, program 25
    "  link 9 0\n"
    "clip moves 4 12 hermite\n"
    "  camera.position @0 0 0 0 @2/0 1 2 3\n"
    "                  @6/1 4 5 6\n"
    "  glow initial\n"
    "clip pulses 8 16 mute\n"
    "  glow every 2 3 @0 1 @0.5 0.25\n";

class ProjectCompiler : public ::testing::Test {
 protected:
  void SetUp() override { resetEngineContext(); }
  void TearDown() override { resetEngineContext(); }

  // Empty when the project compiles, else the compiler's message.
  static std::string compile(const std::string& params, const std::string& source, project::Project& out) {
    std::string error;
    if (!project::parseParams(params, "params.txt", out, error)) return error;
    if (!project::parseSource(source, "show.txt", out, error)) return error;
    if (!project::checkProject(out, error)) return error;
    return "";
  }
};

TEST_F(ProjectCompiler, WhatItWritesTheEngineReadsBack) {
  project::Project source;
  ASSERT_EQ(compile(kParams, kSource, source), "");
  const project::Blocks blocks = project::encodeProject(source);
  const project::Figures figures = project::countFigures(source, blocks);
  EXPECT_EQ(figures.clips, 4);
  EXPECT_EQ(figures.tracks, 3);
  EXPECT_EQ(figures.keys, 9);
  EXPECT_EQ(figures.keyValues, 3 * 3 + 6);
  EXPECT_EQ(figures.flaggedKeys, 3);
  EXPECT_EQ(figures.tracksWithoutKeys, 1);
  EXPECT_EQ(figures.blendModeCounts[3], 1);

  EngineContext& context = EngineContext::instance();
  context.sceneFactories.push(createEndScene);
  context.sceneFactories.push(createEndScene);
  static const uint32_t noTable[1] = {0};
  static const uint8_t noBlob[1] = {0};
  source.imageArrayCount = 0;
  const project::Blocks noImages = project::encodeProject(source);
  const ProjectReadCounts read = loadProject(ProjectBlocks{noImages.words.data(), noImages.words.size(), noTable, 0,
                                                           noImages.floats.data(), noImages.floats.size(), noBlob, 0});
  EXPECT_EQ(read.words, noImages.words.size());
  EXPECT_EQ(read.floats, noImages.floats.size());

  ASSERT_EQ(context.clips.count, 4);
  const Clip& moves = *context.clips.items[2];
  EXPECT_EQ(moves.start, 4);
  EXPECT_EQ(moves.end, 12);
  EXPECT_EQ(moves.interpolation, 4);
  const ParamTrack& position = moves.tracks.items[0];
  EXPECT_EQ(position.param, 2);
  ASSERT_EQ(position.keys.count, 3);
  const float times[] = {0, 2, 6};
  const uint8_t flags[] = {3, 0, 1};  // Hermite keys are smooth unless they say otherwise
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(position.keys.items[k].time, times[k]);
    EXPECT_EQ(position.keys.items[k].flags, flags[k]);
  }
  EXPECT_EQ(position.keys.items[2].values.items[1], 5);
  EXPECT_EQ(moves.tracks.items[1].keys.count, 0);

  const Clip& pulses = *context.clips.items[3];
  EXPECT_EQ(pulses.blendMode, 3);
  const float pulseTimes[] = {0, 0.5f, 2, 2.5f, 4, 4.5f};
  ASSERT_EQ(pulses.tracks.items[0].keys.count, 6);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(pulses.tracks.items[0].keys.items[k].time, pulseTimes[k]);

  EXPECT_EQ(context.scenes.items[1]->clip.linkValue(3, 0), 25);
  EXPECT_EQ(context.params.value(1), 0.5f);
}

TEST_F(ProjectCompiler, MistakesAreNamedByClipTrackAndKey) {
  const struct {
    const char* params;
    const char* source;
    const char* message;
  } cases[] = {
      {kParams, "clip a 0 4\n  camera.position @0 1 2\n", "clip 'a', track 'camera.position', key 1"},
      {kParams, "clip a 0 4\n  glow @0 1 @2 2 @1 3\n", "clip 'a', track 'glow', key 3: its time"},
      {kParams, "clip a 0 4 linear\n  glow @0/3 1\n", "clip 'a', track 'glow', key 1: tangent flags belong to hermite"},
      {kParams, "clip a 0 4 hermite\n  glow @0/4 1\n", "key 1: tangent flags are 0, 1, 2 or 3"},
      {kParams, "clip a 0 4\n  fog @0 1\n", "clip 'a', track 'fog': no parameter of that name"},
      {kParams, "clip a 0 4\n  glow @0 x\n", "value 'x' is not a number"},
      {kParams, "clip a 4 4\n", "clip 'a' ends before it starts"},
      {kParams, "clip a 0 4 bouncy\n", "'bouncy' is neither"},
      {kParams, "scene s odd 0 4\n", "unknown kind 'odd'"},
      {kParams, "clip a 0 4\nscene s end 0 4\n", "scenes go first"},
      {kParams, "glow @0 1\n", "show.txt:1: unknown word 'glow'"},
      {kParams, "clip a 0 4\n  glow every 1 2 @1.5 1\n", "within one period"},
      {kParams, "scene s end 0 4\n  link 3 70000\n", "16-bit words"},
      // Names that must be unique, and numbers the streams cannot hold.
      {kParams, "scene s geometry 0 4\nscene s end 4 6\n", "show.txt:2: scene 's' is defined twice"},
      {kParams, "clip a 0 4\n  glow @0 1\nclip a 4 8\n", "show.txt:3: clip 'a' is defined twice (first at show.txt:1)"},
      {kParams, "clip a 0 4\n  glow @0 1\n  glow @2 0\n", "track 'glow': the parameter already has a track (line 2)"},
      {kParams, "clip a 0 4\n  glow @0 1e39\n", "value '1e39' is not a number"},
      {kParams, "clip a 0 4\n  glow @1e39 1\n", "'@1e39' is not a key time"},
      {kParams, "clip a 0 4\n  glow every 1 100000 @0 1\n", "expected every <period> <count>"},
      // Links no scene would read.
      {kParams, "scene s geometry 0 4\n  link 2 5\n", "show.txt:2: scene 's': its kind reads no link 2"},
      {kParams, "scene s end 0 4\n  link 3 5\n", "scene 's': its kind reads no link 3"},
      {kParams, "scene s geometry 0 4\n  link 9 0\n  link 9 1\n", "show.txt:3: scene 's': link 9 is given twice"},
      // Names that the engine does not know.
      {kParams, "scene s geometry 0 4\n  link shader 25\n", "show.txt:2: link 'shader': not a link name"},
      {kParams, "scene s geometry 0 4\n  link scene_program scene_hal\n",
       "show.txt:2: link scene_program: no program 'scene_hal' in data/shaders/interfaces.txt"},
      {kParams, "scene s geometry 0 4\n  link mesh scene_hall\n", "show.txt:2: expected: link <key> <value>"},
      {"0 0 time.override 1 0\n", "", "parameter 0 is the time override"},
      {"0 0 a 1 -1\n1 2 b 1 0\n", "", "params.txt:2: parameter 'b' has first slot 2, expected 1"},
      {"0 0 a 2 -1\n", "", "has 2 components but 1 initial values"},
      {"0 0 a 1 -1\n1 1 a 1 0\n", "", "defined twice"},
      {"0 0 a 1 -1\n1 1 b 1 -3.5e38\n", "", "initial value '-3.5e38' is not a number"},
      {kParams, "clip a 0 4\n  glow @0 1\n", "the project has no scene"},
  };
  for (const auto& c : cases) {
    project::Project out;
    const std::string error = compile(c.params, c.source, out);
    EXPECT_NE(error.find(c.message), std::string::npos) << "source:\n" << c.source << "\nmessage: " << error;
  }
}

// The image arrays take whole PNG files of one size: the header and the
// closing chunk are checked, the pixels are the engine's to decode.
TEST_F(ProjectCompiler, ImageArraysRefuseFilesThatAreNotWholePngsOfOneSize) {
  auto png = [](uint32_t width, uint32_t height) {
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height})
      for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
    b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});  // depth, colour type, methods, CRC
    b.insert(b.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82});
    return b;
  };
  std::vector<uint8_t> cut = png(4, 4);
  cut.resize(cut.size() - 5);
  const struct {
    std::vector<std::vector<uint8_t>> files;
    const char* message;  // empty: accepted
  } cases[] = {
      {{png(4, 4), png(4, 4)}, ""},
      {{png(4, 4), cut}, "b.png: the PNG file is cut short"},
      {{png(4, 4), png(4, 2)}, "b.png: 4x2, but the images of one array share the size of the first, 4x4"},
      {{png(4, 4), std::vector<uint8_t>(64, 'x')}, "b.png: not a PNG file"},
  };
  for (const auto& c : cases) {
    project::ImageBlock block;
    std::string error;
    const bool ok = project::addImageArray({"a.png", "b.png"}, c.files, block, error);
    EXPECT_EQ(ok, c.message[0] == 0) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
