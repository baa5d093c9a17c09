// show_metrics' show-wide checks on small fixtures: place markers and the
// places they resolve to, the luma spread behind the grey-veil check, the
// kick response of a section, dark two-beat windows and the weakest moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "tools/show_metrics/show_checks.h"

namespace {
FrameSummary frame(double beat, double luma, double black = 0, double bright = 200, double change = 5) {
  FrameSummary f;
  f.beat = beat;
  f.meanLuma = luma;
  f.black = black;
  f.bright = bright;
  f.change = change;
  return f;
}

// A 1000-pixel grey picture with `dark` black pixels and `white` white ones.
Frame greyWith(int dark, int white) {
  Frame f;
  f.width = 100;
  f.height = 10;
  f.rgb.assign(3000, 100);
  for (int i = 0; i < dark; ++i) f.rgb[i * 3] = f.rgb[i * 3 + 1] = f.rgb[i * 3 + 2] = 0;
  for (int i = 0; i < white; ++i) f.rgb[2997 - i * 3] = f.rgb[2998 - i * 3] = f.rgb[2999 - i * 3] = 255;
  return f;
}

const std::vector<SceneRange> kScenes = {{"ignition", 0, 21}, {"reveal", 21, 37}, {"liftoff", 37, 69}};
}  // namespace

TEST(ShowChecksPlaces, MarkersNameTheBeatsAndScenesFillTheRest) {
  std::vector<PlaceRange> markers;
  std::string error;
  ASSERT_TRUE(parsePlaceMarkers("clip a 0 9\n# place nave 0 21\n  # place bay 21 37\n# placed elsewhere\n"
                                "# place well 45 60\n# place shaft 50 55\n",
                                markers, error))
      << error;
  ASSERT_EQ(markers.size(), 4u);
  EXPECT_EQ(markers[1].name, "bay");

  // liftoff 37-69 has the well from 45 to 60 with a later shaft inside it.
  const std::vector<PlaceRange> places = resolvePlaces(kScenes, markers);
  struct Row {
    const char* name;
    double start, end;
  } expected[] = {{"nave", 0, 21},  {"bay", 21, 37},   {"liftoff", 37, 45}, {"well", 45, 50},
                  {"shaft", 50, 55}, {"well", 55, 60}, {"liftoff", 60, 69}};
  ASSERT_EQ(places.size(), std::size(expected));
  for (size_t i = 0; i < places.size(); ++i) {
    EXPECT_EQ(places[i].name, expected[i].name) << i;
    EXPECT_EQ(places[i].start, expected[i].start) << i;
    EXPECT_EQ(places[i].end, expected[i].end) << i;
  }
  EXPECT_EQ(placeAt(places, 52.5), "shaft");
  EXPECT_EQ(placeAt(places, 69), "");

  for (const char* bad : {"# place nave 5\n", "# place nave 9 5\n", "# place nave 1 2 3\n"}) {
    std::vector<PlaceRange> none;
    EXPECT_FALSE(parsePlaceMarkers(bad, none, error)) << bad;
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
  }
}

TEST(ShowChecksPlaces, ShippedProjectMarksTheHallPlaces) {
  std::vector<PlaceRange> markers;
  std::string error;
  ASSERT_TRUE(readPlaceMarkers(SHOW_PROJECT_FOLDER, markers, error)) << error;
  const std::vector<PlaceRange> places = resolvePlaces(kScenes, markers);
  EXPECT_EQ(placeAt(places, 3), "nave");
  EXPECT_EQ(placeAt(places, 30), "bay");
}

TEST(ShowChecksVeil, BlackAndBrightAreTheHalfPercentQuantiles) {
  // 0.5% of 1000 pixels is 5: four black pixels are not yet deep blacks.
  struct Case {
    int dark, white;
    double black, bright;
  } cases[] = {{0, 0, 100, 100}, {4, 4, 100, 100}, {10, 10, 0, 255}, {6, 0, 0, 100}};
  for (const Case& c : cases) {
    const LumaSpread s = lumaSpread(greyWith(c.dark, c.white));
    EXPECT_EQ(s.black, c.black) << c.dark;
    EXPECT_EQ(s.bright, c.bright) << c.white;
  }

  // Two places of ten beats; the second is veiled in two of its frames.
  const std::vector<PlaceRange> places = {{"nave", 0, 10}, {"bay", 10, 20}, {"nave", 20, 30}};
  const std::vector<FrameSummary> frames = {frame(2, 40, 0), frame(12, 60, 30), frame(14, 20, 12), frame(16, 20, 4),
                                            frame(22, 60, 2)};
  const std::vector<PlaceShare> rows = placeShares(places, frames);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, "nave");
  EXPECT_NEAR(rows[0].share, 2.0 / 3.0, 1e-12);
  EXPECT_EQ(rows[0].frames, 2);
  EXPECT_EQ(rows[0].veiled, 0);
  EXPECT_NEAR(rows[0].meanLuma, 50.0, 1e-12);
  EXPECT_EQ(rows[1].frames, 3);
  EXPECT_EQ(rows[1].veiled, 2);
  EXPECT_NEAR(rows[1].meanBlack, 46.0 / 3.0, 1e-12);
}

TEST(ShowChecksKick, ReadsBeatsTwoToFourOfEveryBar) {
  const Section drop = drivingSections()[0];
  ASSERT_EQ(drop.name, "Drop");
  // 69 is a downbeat (bars start at 1, 5, 9, ...): eight bars, 24 kicks.
  const std::vector<double> beats = kickFrameBeats(drop.start, drop.end);
  ASSERT_EQ(beats.size(), 48u);
  EXPECT_NEAR(beats[0], 70.1, 1e-9);
  EXPECT_NEAR(beats[1], 70.5, 1e-9);
  EXPECT_NEAR(beats[4], 72.1, 1e-9);
  EXPECT_NEAR(beats[6], 74.1, 1e-9) << "73 is a downbeat";

  // Every kick answers with +8 except at 82 (-2); the frames of 98 are missing;
  // the downbeat frames (a big flash) do not count.
  std::vector<FrameSummary> frames;
  for (size_t i = 0; i < beats.size(); i += 2) {
    const double kick = beats[i] - kKickAfter;
    if (kick == 98.0) continue;
    frames.push_back(frame(beats[i], kick == 82.0 ? 28 : 38));
    frames.push_back(frame(beats[i + 1], 30));
  }
  frames.push_back(frame(77.1, 200));
  std::sort(frames.begin(), frames.end(), [](const FrameSummary& a, const FrameSummary& b) { return a.beat < b.beat; });
  const KickResponse k = kickResponse(frames, drop);
  EXPECT_EQ(k.kicks, 23);
  EXPECT_EQ(k.missing, 1);
  EXPECT_NEAR(k.mean, (22 * 8.0 - 2.0) / 23.0, 1e-9);
  EXPECT_EQ(k.worst, -2.0);
  EXPECT_EQ(k.worstBeat, 82.0);

  EXPECT_EQ(kickResponse({}, drop).kicks, 0);
}

TEST(ShowChecksMoments, DarkWindowsAndWeakestFrames) {
  std::vector<FrameSummary> frames;
  for (int b = 0; b < 20; ++b) frames.push_back(frame(b, b == 10 || b == 11 ? 5 : 50));
  // Windows of two beats from 4: only the one over 10 and 11 stays dark.
  const std::vector<DarkWindow> dark = darkWindows(frames, 4, 18, 2, 20);
  ASSERT_EQ(dark.size(), 1u);
  EXPECT_EQ(dark[0].start, 10.0);
  EXPECT_NEAR(dark[0].meanLuma, 5.0, 1e-12);

  // Weakest: a veiled frame (3), a static low-contrast one (6), the dark ones;
  // a fractional kick frame is not a moment of its own.
  frames[3].black = 40;
  frames[6].bright = 60;
  frames[6].change = 0.2;
  frames.push_back(frame(6.5, 0, 0, 0));
  std::sort(frames.begin(), frames.end(), [](const FrameSummary& a, const FrameSummary& b) { return a.beat < b.beat; });
  const std::vector<WeakMoment> weak = weakestMoments(frames, 4);
  ASSERT_EQ(weak.size(), 4u);
  EXPECT_EQ(weak[0].beat, 10.0);
  EXPECT_EQ(weak[1].beat, 11.0);
  EXPECT_NE(weak[0].why.find("dark"), std::string::npos);
  EXPECT_EQ(weak[2].beat, 6.0);
  EXPECT_NE(weak[2].why.find("static"), std::string::npos);
  EXPECT_EQ(weak[3].beat, 3.0);
  EXPECT_NE(weak[3].why.find("grey veil"), std::string::npos);
}
