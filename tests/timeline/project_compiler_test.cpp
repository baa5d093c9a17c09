// The project compiler: a small source compiled and read back by the
// engine's reader, and the messages for sources the reader must not get.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/project_reader.h"
#include "tests/timeline/timeline_fixture.h"
#include "timeline/scene.h"
#include "tools/project_compiler/encoder.h"
#include "tools/project_compiler/params_file.h"
#include "tools/project_compiler/png_table.h"
#include "tools/project_compiler/project_folder.h"
#include "tools/project_compiler/project_source.h"

namespace {

// Compiles project text held in memory and checks both outcomes: a good source must come back from
// the engine's reader with the same clips, keys and links, and a bad one must be refused with a
// message that names the place. compile() takes the text through parsing and checking; the first
// test then goes on through encodeProject() and loadProject() into the shared EngineContext, which
// the fixture resets around each test. The later tests cover refusals: a table of faulty sources,
// one clip too many, a folder in place of a file, and unfit PNG files.
const char* kParams =
    "0 0 time.override 1 -1\n"
    "1 1 glow 1 0.5\n"
    "2 2 camera.position 3 1 1 1  # a comment\n";

// Gives four clips, since each scene carries one of its own: 0 is end, 1 is first, 2 is moves, 3
// is pulses. Key times count in beats from the clip's start, and a number after the slash sets the
// key's tangent flags. "every 2 3" lays down the keys that follow three times, 2 beats apart.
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

// The smallest playable scene list: the end at beat 30.
const std::string kScenes = "scene end end 30 32\nscene first geometry 0 30\n";

class ProjectCompiler : public ::testing::Test {
 protected:
  // Reset before as well as after, so that neither an earlier test's leftovers nor this one's
  // clips and parameters reach another test.
  void SetUp() override { resetEngineContext(); }
  void TearDown() override { resetEngineContext(); }

  // Empty when the project compiles, else the compiler's message.
  static std::string compile(const std::string& params, const std::string& source, project::Project& out) {
    std::string error;
    // The order is fixed: tracks name parameters and need their component counts, so the
    // parameters are parsed first, and the check needs the whole project. The first step to fail
    // ends the run, so a row with several faults shows only the earliest.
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
  // Three camera.position keys of three components, plus six glow keys of one, make 15.
  EXPECT_EQ(figures.keyValues, 3 * 3 + 6);
  // All three keys of the Hermite clip count, even the one whose flags are 0; the keys of the
  // other clip carry none.
  EXPECT_EQ(figures.flaggedKeys, 3);
  EXPECT_EQ(figures.tracksWithoutKeys, 1);
  EXPECT_EQ(figures.blendModeCounts[3], 1);

  EngineContext& context = EngineContext::instance();
  // One factory for each of the two scene kinds in the source. Both make an end scene, as the test
  // looks only at the scenes' clips and links.
  context.sceneFactories.push(createEndScene);
  context.sceneFactories.push(createEndScene);
  static const uint32_t noTable[1] = {0};
  static const uint8_t noBlob[1] = {0};
  // The blocks passed below have an empty image table, and the reader ends the program if an image
  // array is announced without its entries. The project is therefore encoded a second time with no
  // arrays.
  source.imageArrayCount = 0;
  const project::Blocks noImages = project::encodeProject(source);
  const ProjectReadCounts read = loadProject(ProjectBlocks{noImages.words.data(), noImages.words.size(), noTable, 0,
                                                           noImages.floats.data(), noImages.floats.size(), noBlob, 0});
  // Both streams must be used up to the last element; a remainder would mean that writer and
  // reader disagree about the length of some section.
  EXPECT_EQ(read.words, noImages.words.size());
  EXPECT_EQ(read.floats, noImages.floats.size());

  ASSERT_EQ(context.clips.count, 4);
  // Clips 0 and 1 belong to the two scenes, so the first clip written as such has index 2.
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
  // "glow initial" makes a track without keys, which still has to survive the round trip.
  EXPECT_EQ(moves.tracks.items[1].keys.count, 0);

  const Clip& pulses = *context.clips.items[3];
  EXPECT_EQ(pulses.blendMode, 3);
  // The keys at 0 and 0.5 are repeated with 2 and then 4 beats added.
  const float pulseTimes[] = {0, 0.5f, 2, 2.5f, 4, 4.5f};
  ASSERT_EQ(pulses.tracks.items[0].keys.count, 6);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(pulses.tracks.items[0].keys.items[k].time, pulseTimes[k]);

  // The names scene_program and scene_hall have turned into key 3 and value 25.
  EXPECT_EQ(context.scenes.items[1]->clip.linkValue(3, 0), 25);
  // time.override takes slot 0 with its single component, so glow's initial value is in slot 1.
  EXPECT_EQ(context.params.value(1), 0.5f);
}

TEST_F(ProjectCompiler, MistakesAreNamedByClipTrackAndKey) {
  // The message only has to occur somewhere in the error, so a row may give just the telling part.
  // A source that parses but has no scene is refused for that, so rows about faults found later
  // start with kScenes or bring scenes of their own. kScenes takes up two lines, which is why the
  // clips after it are cited from show.txt:3 on.
  const struct {
    const char* params;
    std::string source;
    std::string message;  // empty: it compiles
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
      {kParams, "clip a 0 4\n  glow every 1 100000 @0 1\n", "the count of 'every' is 1 to 65535"},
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
      // What cannot be meant: keys outside their clip (cited at their own
      // line), clips from the show's end on, scenes that hide each other or
      // come after the end, no end at all, no image array.
      {kParams, kScenes + "clip a 0 4\n  glow @0 1\n       @5 2\n",
       "show.txt:5: clip 'a', track 'glow', key 2: its time 5 lies outside the clip (0 to 4 beats from its start)"},
      {kParams, kScenes + "clip a 0 4\n  glow @-1 1 @2 2\n", "show.txt:4: clip 'a', track 'glow', key 1: its time -1 lies outside"},
      {kParams, kScenes + "clip a 0 4\n  glow every 1 6 @0 1\n", "key 6: the repetition from 5 puts it at 5, outside the clip"},
      {kParams, kScenes + "clip a 0 4\n  glow every 1 4 @0 1 @0.5 0\n", ""},  // the last repetition may run over
      {kParams, kScenes + "clip late 500 600\n  glow @0 1\n",
       "show.txt:3: clip 'late' starts at beat 500, at or past the show's end (beat 30, where the end scene starts)"},
      {kParams, kScenes + "clip atTheEnd 30 31\n  glow @0 1\n", "clip 'atTheEnd' starts at beat 30, at or past"},
      {kParams, "scene end end 30 32\nscene a geometry 10 30\nscene b geometry 0 10\n",
       "scene 'b' starts at beat 0, before scene 'a' (beat 10) declared ahead of it"},
      {kParams, "scene end end 30 32\nscene a geometry 0 20\nscene b geometry 10 30\n",
       "scenes 'a' (beats 0 to 20) and 'b' (beats 10 to 30) overlap"},
      {kParams, "scene end end 20 32\nscene a geometry 0 25\n", "scenes 'a' (beats 0 to 25) and 'end' (beats 20 to 32) overlap"},
      {kParams, "scene end end 20 32\nscene a geometry 0 20\nscene b geometry 40 50\n",
       "scene 'b' starts at beat 40, at or past the end scene 'end' (beat 20): it would never be shown"},
      {kParams, "scene a geometry 0 20\n", "the project has no end scene: the show would never end"},
      {kParams, kScenes + "images 0\n", "show.txt:3: images 0: the scenes draw with image array 0, so 1 or more"},
      // Specific messages.
      {kParams, kScenes + "clip a 0 4\n  glow every x 2 @0 1\n", "the period of 'every' is not a number: 'x'"},
      {kParams, kScenes + "clip a 0 4\n  glow every 0 2 @0 1\n", "the period of 'every' must be above 0, not 0"},
      {kParams, kScenes + "clip a 0 4\n  glow every 1 2.5 @0 1\n", "the count of 'every' is not a whole number: '2.5'"},
      {kParams, kScenes + "clip a 0 4\n  glow every 1 0 @0 1\n", "the count of 'every' is 1 to 65535"},
      {kParams, kScenes + "clip a 0 4\n  glow every 1\n", "expected every <period> <count>"},
      {"0 0 a 1 -1\n1 1 b 2000000000 0\n", "", "parameter 'b': 2000000000 components are more than a 16-bit count holds"},
      {"0 0 a 1 -1\n1 1 b 0 5\n", "", "parameter 'b' needs 1 or more components, not 0"},
  };
  for (const auto& c : cases) {
    // A new project for every row, so that names defined by one row cannot count as duplicates in
    // the next.
    project::Project out;
    const std::string error = compile(c.params, c.source, out);
    // Rows that must compile need a check of their own: an empty string is found in any text, so
    // the search below would pass whatever the error said.
    if (c.message.empty()) {
      EXPECT_EQ(error, "") << "source:\n" << c.source;
      continue;
    }
    EXPECT_NE(error.find(c.message), std::string::npos) << "source:\n" << c.source << "\nmessage: " << error;
  }
}

// More clips than the 16-bit count holds: the first one too many is named
// at its file and line.
TEST_F(ProjectCompiler, TheClipPastTheCountIsNamedAtItsLine) {
  std::string source = kScenes;
  for (int i = 0; i < 65536; ++i) source += "clip c" + std::to_string(i) + " 0 1\n";
  project::Project out;
  EXPECT_EQ(compile(kParams, source, out),
            "show.txt:65536: clip 'c65533' is clip 65536 with the scenes' own: more than a 16-bit count holds");
}

// A folder named like a source file is refused, not read as an empty source.
TEST_F(ProjectCompiler, AFolderNamedLikeASourceIsRefused) {
  // An array and not a pointer to a literal, because mkdtemp() writes the final name over the X
  // characters.
  char pattern[] = "/tmp/project_compiler_test.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the compiler reads the folder.
  std::ofstream(dir + "/params.txt") << kParams;
  std::ofstream(dir + "/00_scenes.txt") << kScenes;
  mkdir((dir + "/10_show.txt").c_str(), 0700);
  project::Project out;
  project::Blocks blocks;
  std::string error;
  EXPECT_FALSE(project::compileProjectFolder(dir, out, blocks, error));
  EXPECT_EQ(error, dir + "/10_show.txt: a folder, named like a source file (rename it, or take it out of the project "
                         "folder)");
  // The checks above are EXPECTs, which let the test go on after a failure, so the folder is
  // removed in that case too.
  std::filesystem::remove_all(dir);
}

// The image arrays take whole PNG files of one size: the header and the
// closing chunk are checked, the pixels are the engine's to decode.
TEST_F(ProjectCompiler, ImageArraysRefuseFilesThatAreNotWholePngsOfOneSize) {
  // Builds the shortest file the check accepts, 45 bytes: signature, header chunk and closing
  // chunk, with no pixel data between them. PNG stores numbers with the high byte first, so a
  // width of 4 becomes 0, 0, 0, 4. The header's checksum is left at zero, so the first row also
  // shows that it is not verified.
  auto png = [](uint32_t width, uint32_t height) {
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height})
      for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
    b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});  // depth, colour type, methods, CRC
    b.insert(b.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82});
    return b;
  };
  // Takes off the closing chunk's checksum and the last letter of its name. The header stays whole
  // and the size still matches the first file, so only the missing end can be the reason for the
  // refusal.
  std::vector<uint8_t> cut = png(4, 4);
  cut.resize(cut.size() - 5);
  // The first file is good in every row, so the message has to name b.png. The 64 bytes of 'x' are
  // more than the 45 of a good file, which means that row fails on its content and not on its
  // length.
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
    // This comparison decides the accepted row, since the search for an empty message below
    // succeeds with any error text.
    EXPECT_EQ(ok, c.message[0] == 0) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
