// Track interpolation, blending and the per-frame evaluation.
#include <gtest/gtest.h>

#include <cmath>

#include "core/demo_globals.h"
#include "tests/timeline/timeline_fixture.h"
#include "timeline/track_eval.h"

namespace {

// Keys (0, 0), (2, 10), (4, 0): a peak, so that every kind gives its own
// value between the keys and the neighbours matter.
class PeakTrack : public ::testing::Test {
 protected:
  void SetUp() override { param = addParamWithValues(table, {7.0f}); }

  float at(float x, int32_t kind, uint8_t flags = 0) {
    ParamTrack track = makeTrack(param, {{0, {0}, flags}, {2, {10}, flags}, {4, {0}, flags}});
    float out = 0;
    evaluateTrack(table, track, x, kind, &out);
    return out;
  }

  ParamTable table;
  int32_t param = 0;
};

struct KindCase {
  int32_t kind;
  float x;
  float expected;
};

TEST_F(PeakTrack, EachKindBeforeInsideAndAfterTheKeys) {
  const KindCase cases[] = {
      // Step holds the earlier key until the next key's time.
      {InterpolationStep, -1, 0}, {InterpolationStep, 1.9f, 0}, {InterpolationStep, 3, 10}, {InterpolationStep, 5, 0},
      // Linear extends the end segments beyond the keys.
      {InterpolationLinear, -1, -5}, {InterpolationLinear, 1, 5}, {InterpolationLinear, 3, 5},
      {InterpolationLinear, 5, -5},
      // Before the first key every kind above Step falls back to linear.
      {InterpolationCatmullRom, -1, -5}, {InterpolationCatmullRom, 1, 5.625f}, {InterpolationCatmullRom, 3, 5.625f},
      {InterpolationCatmullRom, 5, 4.375f},
      {InterpolationCosineBlend, -1, -5}, {InterpolationCosineBlend, 1, 6.25f}, {InterpolationCosineBlend, 5, 3.75f},
      {InterpolationHermite, -1, -5}, {InterpolationHermite, 1, 5}, {InterpolationHermite, 5, -5},
      // A kind the format does not know gives 0.
      {7, 1, 0},
  };
  for (const KindCase& c : cases) {
    EXPECT_NEAR(at(c.x, c.kind), c.expected, 1e-4f) << "kind " << c.kind << " at " << c.x;
  }
}

TEST_F(PeakTrack, StepTakesTheNewValueExactlyAtAKeyTime) {
  EXPECT_EQ(at(0, InterpolationStep), 0.0f);
  EXPECT_EQ(at(std::nextafter(2.0f, 0.0f), InterpolationStep), 0.0f);
  EXPECT_EQ(at(2, InterpolationStep), 10.0f);
  EXPECT_EQ(at(4, InterpolationStep), 0.0f);
}

TEST_F(PeakTrack, HermiteWithoutFlagsIsLinearInsideTheKeys) {
  for (float x = 0; x <= 4; x += 0.125f) {
    EXPECT_NEAR(at(x, InterpolationHermite, 0), at(x, InterpolationLinear), 1e-5f) << x;
  }
}

TEST_F(PeakTrack, HermiteWithFlags3IsSmoothThroughTheInnerKey) {
  // The tangent at the peak is the mean of the chord slopes 5 and -5: flat.
  const float h = 1e-2f;
  const float left = (at(2, InterpolationHermite, 3) - at(2 - h, InterpolationHermite, 3)) / h;
  const float right = (at(2 + h, InterpolationHermite, 3) - at(2, InterpolationHermite, 3)) / h;
  EXPECT_NEAR(left, 0.0f, 0.15f);
  EXPECT_NEAR(right, 0.0f, 0.15f);
  EXPECT_NEAR(at(1, InterpolationHermite, 3), 5.625f, 1e-4f);
  EXPECT_EQ(at(2, InterpolationHermite, 3), 10.0f);
  // The outer keys see a neighbour of the same value one beat away: slope 0.
  const float start = (at(h, InterpolationHermite, 3) - at(0, InterpolationHermite, 3)) / h;
  EXPECT_LT(start, 5.0f);
}

TEST(TrackEval, OneKeyHoldsEverywhereAndNoKeysGiveTheInitialValues) {
  ParamTable table;
  const int32_t param = addParamWithValues(table, {1, 2, 3});
  ParamTrack one = makeTrack(param, {{3, {4, 5, 6}}});
  ParamTrack none = makeTrack(param, {});
  for (int32_t kind = 0; kind <= 4; ++kind) {
    for (float x : {-10.0f, 3.0f, 50.0f}) {
      float out[3];
      evaluateTrack(table, one, x, kind, out);
      EXPECT_EQ(out[0], 4);
      EXPECT_EQ(out[2], 6);
      evaluateTrack(table, none, x, kind, out);
      EXPECT_EQ(out[0], 1);
      EXPECT_EQ(out[2], 3);
    }
  }
}

TEST(TrackEval, EqualKeyTimesHoldTheLaterKeyAndStayFinite) {
  ParamTable table;
  const int32_t param = addParamWithValues(table, {0});
  // A jump at beat 1 (two keys at the same time) and a track ending on two
  // keys at the same time.
  ParamTrack jump = makeTrack(param, {{0, {0}, 3}, {1, {10}, 3}, {1, {20}, 3}, {3, {0}, 3}});
  ParamTrack twinEnd = makeTrack(param, {{0, {0}, 3}, {2, {10}, 3}, {2, {30}, 3}});
  ParamTrack twins = makeTrack(param, {{1, {5}, 3}, {1, {7}, 3}});
  for (int32_t kind = 0; kind <= 4; ++kind) {
    for (float x = -2; x <= 5; x += 0.25f) {
      float a, b, c;
      evaluateTrack(table, jump, x, kind, &a);
      evaluateTrack(table, twinEnd, x, kind, &b);
      evaluateTrack(table, twins, x, kind, &c);
      EXPECT_TRUE(std::isfinite(a) && std::isfinite(b) && std::isfinite(c)) << "kind " << kind << " at " << x;
    }
    float out;
    evaluateTrack(table, twinEnd, 3, kind, &out);
    EXPECT_EQ(out, 30) << kind;
    evaluateTrack(table, twins, 0, kind, &out);
    EXPECT_EQ(out, kind == InterpolationStep ? 5 : 7) << kind;
  }
}

// A kind outside 0..4: with two keys in play every kind of 1 or more is
// linear (also before the first key and on twin keys, where the later one
// holds), a negative kind gives 0; with three or more keys any kind outside
// 0..4 gives 0, a zero-length segment included.
TEST(TrackEval, KindsOutsideTheFiveAreLinearOnTwoKeysAndZeroOtherwise) {
  ParamTable table;
  const int32_t param = addParamWithValues(table, {4});
  const struct {
    const char* name;
    ParamTrack track;
    float x;
    float above4;    // kinds 5, 7, 255
    float negative;  // kind -1
  } cases[] = {
      {"two keys, between", makeTrack(param, {{0, {3}}, {2, {9}}}), 1.0f, 6.0f, 0.0f},
      {"two keys, before", makeTrack(param, {{0, {3}}, {2, {9}}}), -1.0f, 0.0f, 0.0f},
      {"two keys, after", makeTrack(param, {{0, {3}}, {2, {9}}}), 3.0f, 12.0f, 0.0f},
      {"twin keys only", makeTrack(param, {{1, {5}}, {1, {7}}}), 0.5f, 7.0f, 0.0f},
      {"zero-length segment", makeTrack(param, {{0, {1}}, {1, {10}}, {1, {20}}, {3, {2}}}), 1.0f, 0.0f, 0.0f},
      {"four keys, between", makeTrack(param, {{0, {1}}, {1, {2}}, {2, {3}}, {3, {4}}}), 1.5f, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    float linear = -99;
    evaluateTrack(table, c.track, c.x, InterpolationLinear, &linear);
    for (int32_t kind : {5, 7, 255}) {
      float out = -99;
      evaluateTrack(table, c.track, c.x, kind, &out);
      EXPECT_EQ(out, c.above4) << c.name << ", kind " << kind;
      if (c.track.keys.count == 2) {
        EXPECT_EQ(out, linear) << c.name << ", kind " << kind;
      }
    }
    float out = -99;
    evaluateTrack(table, c.track, c.x, -1, &out);
    EXPECT_EQ(out, c.negative) << c.name << ", kind -1";
  }
}

class Evaluation : public ::testing::Test {
 protected:
  void SetUp() override {
    override = addParamWithValues(table, {-1});
    scalar = addParamWithValues(table, {2});
    vector = addParamWithValues(table, {1, 1, 1});
  }
  void TearDown() override {
    for (int32_t i = 0; i < clips.count; ++i) delete clips.items[i];
  }
  float slot(int32_t param, int32_t j = 0) { return table.values.items[table.descriptor(param).firstSlot + j]; }

  ParamTable table;
  DynArray<Clip*> clips;
  int32_t override = 0, scalar = 0, vector = 0;
};

TEST_F(Evaluation, ClipsActOnHalfOpenRangesOverTheInitialValues) {
  clips.push(makeClip(10, 20, BlendReplace, InterpolationLinear, {makeTrack(scalar, {{0, {5}}})}));
  const struct {
    float time;
    float expected;
  } cases[] = {{9.99f, 2}, {10, 5}, {19.99f, 5}, {20, 2}};
  for (const auto& c : cases) {
    evaluateParams(table, clips, c.time);
    EXPECT_EQ(slot(scalar), c.expected) << c.time;
    EXPECT_EQ(slot(vector, 1), 1);
    EXPECT_EQ(demoTime, c.time);
  }
}

TEST_F(Evaluation, BlendModesReplaceAddMultiplyOrDoNothing) {
  const struct {
    int32_t mode;
    float expected;
  } cases[] = {{BlendReplace, 3}, {BlendAdd, 8}, {BlendMultiply, 15}, {3, 5}, {-1, 5}};
  for (const auto& c : cases) {
    DynArray<Clip*> list;
    list.push(makeClip(0, 10, BlendReplace, InterpolationLinear, {makeTrack(scalar, {{0, {5}}})}));
    list.push(makeClip(0, 10, c.mode, InterpolationLinear, {makeTrack(scalar, {{0, {3}}})}));
    evaluateParams(table, list, 1);
    EXPECT_EQ(slot(scalar), c.expected) << "mode " << c.mode;
    delete list.items[0];
    delete list.items[1];
  }
}

TEST_F(Evaluation, ATrackWithoutKeysResetsInReplaceMode) {
  clips.push(makeClip(0, 10, BlendReplace, InterpolationLinear, {makeTrack(vector, {{0, {4, 5, 6}}})}));
  clips.push(makeClip(5, 10, BlendReplace, InterpolationLinear, {makeTrack(vector, {})}));
  evaluateParams(table, clips, 1);
  EXPECT_EQ(slot(vector, 2), 6);
  evaluateParams(table, clips, 6);
  EXPECT_EQ(slot(vector, 2), 1);
}

TEST_F(Evaluation, TheTimeOverrideMovesLaterClipsOnly) {
  // Before the override's clip: sees the frame time. The override clip
  // [10, 20) writes 0.5, i.e. beat 15, which the clips after it see.
  clips.push(makeClip(14, 16, BlendReplace, InterpolationLinear, {makeTrack(vector, {{0, {9, 9, 9}}})}));
  clips.push(makeClip(10, 20, BlendReplace, InterpolationLinear, {makeTrack(override, {{0, {0.5f}}})}));
  clips.push(makeClip(0, 100, BlendReplace, InterpolationLinear, {makeTrack(scalar, {{0, {0}}, {100, {100}}})}));
  evaluateParams(table, clips, 11);
  EXPECT_EQ(slot(vector), 1);
  EXPECT_EQ(slot(override), 15);
  EXPECT_NEAR(slot(scalar), 15, 1e-4f);
  EXPECT_EQ(demoTime, 15);
  // Outside the override's clip nothing writes slot 0.
  evaluateParams(table, clips, 30);
  EXPECT_EQ(slot(override), -1);
  EXPECT_NEAR(slot(scalar), 30, 1e-4f);
  EXPECT_EQ(demoTime, 30);
}

}  // namespace
