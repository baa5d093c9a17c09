// The project reader on small hand-made blocks: the reading order of the
// sections, and the refusal to read past a block's end.
#include <gtest/gtest.h>

#include <vector>

#include "app/project_reader.h"
#include "tests/timeline/timeline_fixture.h"
#include "timeline/scene.h"

namespace {

class PlainScene : public Scene {
 public:
  void renderView(float, float, int32_t) override {}
};
Scene* createPlainScene() { return new PlainScene(); }

// Three scenes (kinds 0, 1, 0), five clips, two parameters (1 and 3
// components). Clip 3 is Hermite with one track of two keys; clip 4 is
// linear with a track of one key and a track without keys. Link counts
// (0, 2, 1).
const std::vector<uint16_t> kWords = {
    3, 5, 2,           // W1..W3 scenes, clips, parameters
    0, 1, 0,           // W4 kinds
    1, 3,              // W5 component counts
    0, 0, 0, 1, 3,     // W6 blend modes
    1, 1, 1, 4, 1,     // W7 interpolation
    0, 0, 0, 1, 2,     // W8 track counts: the scene clips have none
    1, 0, 1,           // W9 track parameters
    2, 1, 0,           // W10 key counts
    0x0103, 2,         // W11 flags of the Hermite clip's two keys (low 8 bits count)
    0,                 // W12 no image arrays
    0, 2, 1,           // W13 link counts
    4, 3, 9,           // W14 keys
    0, 25, 65535,      // W15 values
};
const std::vector<float> kFloats = {
    198, -198, 21, 5, 1,     // F1 start deltas: 198, 0, 21, 26, 27
    8, 21, 16, 4, 10,        // F2 durations
    1, 2, 3,                 // F3 key time deltas: (1, 3) then (3)
    1, 2, 3, 4, 5, 6, 7,     // F4 values: two 3-component keys, one 1-component key
    -1, 0.5f, 0.25f, 0.125f  // F5 initial values
};

class ProjectReader : public ::testing::Test {
 protected:
  void SetUp() override {
    resetEngineContext();
    EngineContext::instance().sceneFactories.push(createPlainScene);
    EngineContext::instance().sceneFactories.push(createEndScene);
  }
  void TearDown() override { resetEngineContext(); }

  static ProjectBlocks blocks(const std::vector<uint16_t>& words, const std::vector<float>& floats) {
    static const uint32_t noTable[1] = {0};
    static const uint8_t noBlob[1] = {0};
    return ProjectBlocks{words.data(), words.size(), noTable, 0, floats.data(), floats.size(), noBlob, 0};
  }
};

TEST_F(ProjectReader, ReadsEverySectionInOrderAndConsumesBothStreamsExactly) {
  const ProjectReadCounts read = loadProject(blocks(kWords, kFloats));
  EXPECT_EQ(read.words, kWords.size());
  EXPECT_EQ(read.floats, kFloats.size());
  EXPECT_EQ(read.imageTableValues, 0u);

  EngineContext& context = EngineContext::instance();
  ASSERT_EQ(context.scenes.count, 3);
  ASSERT_EQ(context.clips.count, 5);
  EXPECT_NE(dynamic_cast<EndScene*>(context.scenes.items[1]), nullptr);
  EXPECT_EQ(context.clips.items[1], &context.scenes.items[1]->clip);

  // Start times accumulate over all clips, scene clips included.
  const float starts[] = {198, 0, 21, 26, 27}, ends[] = {206, 21, 37, 30, 37};
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(context.clips.items[c]->start, starts[c]) << c;
    EXPECT_EQ(context.clips.items[c]->end, ends[c]) << c;
  }
  EXPECT_EQ(context.clips.items[4]->blendMode, 3);
  EXPECT_EQ(context.clips.items[3]->interpolation, 4);
  EXPECT_EQ(context.clips.items[0]->tracks.count, 0);

  const ParamTrack& hermite = context.clips.items[3]->tracks.items[0];
  ASSERT_EQ(hermite.keys.count, 2);
  EXPECT_EQ(hermite.param, 1);
  EXPECT_EQ(hermite.keys.items[0].time, 1);
  EXPECT_EQ(hermite.keys.items[1].time, 3);
  EXPECT_EQ(hermite.keys.items[0].flags, 3);
  EXPECT_EQ(hermite.keys.items[1].flags, 2);
  EXPECT_EQ(hermite.keys.items[1].values.items[2], 6);
  // Key times restart at every track; a linear clip's keys take no flags.
  const ParamTrack& linear = context.clips.items[4]->tracks.items[0];
  EXPECT_EQ(linear.keys.items[0].time, 3);
  EXPECT_EQ(linear.keys.items[0].flags, 0);
  EXPECT_EQ(linear.keys.items[0].values.items[0], 7);
  EXPECT_EQ(context.clips.items[4]->tracks.items[1].keys.count, 0);

  ParamTable& params = context.params;
  ASSERT_EQ(params.descriptors.count, 2);
  EXPECT_EQ(params.descriptor(1).firstSlot, 1);
  EXPECT_EQ(params.values.count, 4);
  EXPECT_EQ(params.value(3), 0.125f);
  EXPECT_EQ(params.previous(3), 0.125f);
  EXPECT_EQ(params.descriptor(1).initialValues.items[0], 0.5f);

  // All link keys come before all link values.
  EXPECT_EQ(context.scenes.items[0]->clip.links.count, 0);
  const Clip& second = context.scenes.items[1]->clip;
  ASSERT_EQ(second.links.count, 2);
  EXPECT_EQ(second.links.items[0].key, 4);
  EXPECT_EQ(second.links.items[0].value, 0);
  EXPECT_EQ(second.links.items[1].key, 3);
  EXPECT_EQ(second.links.items[1].value, 25);
  EXPECT_EQ(context.scenes.items[2]->clip.linkValue(9, 0), 65535);
}

using ProjectReaderDeathTest = ProjectReader;

TEST_F(ProjectReaderDeathTest, AShortBlockEndsTheShowWithAMessage) {
  std::vector<uint16_t> words(kWords.begin(), kWords.end() - 1);
  EXPECT_EXIT(loadProject(blocks(words, kFloats)), ::testing::ExitedWithCode(1), "word stream");
  std::vector<float> floats(kFloats.begin(), kFloats.end() - 1);
  EXPECT_EXIT(loadProject(blocks(kWords, floats)), ::testing::ExitedWithCode(1), "float stream");
  // One image array, but an empty image table.
  std::vector<uint16_t> withImages = kWords;
  withImages[withImages.size() - 10] = 1;
  EXPECT_EXIT(loadProject(blocks(withImages, kFloats)), ::testing::ExitedWithCode(1), "image table");
}

}  // namespace
