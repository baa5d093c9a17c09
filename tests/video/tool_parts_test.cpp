// The export's command line, progress text and contact sheet layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/video_export/contact_sheet.h"
#include "tools/video_export/export_options.h"
#include "tools/video_export/progress_bar.h"

namespace {
// Checks three parts of the video export without encoding anything: which command lines the option
// parser refuses or accepts, the exact text of a progress line, and where pixels land in a contact
// sheet. Command lines go through parse, which puts a program name in front and passes an
// argc/argv pair as main would get it. The argv pointers point into its own copy of the strings,
// so the name has to be inserted before they are collected. The sheet test makes its input
// pictures with solid.
bool parse(std::vector<std::string> args, ExportOptions& o) {
  args.insert(args.begin(), "video_export");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return parseExportOptions(static_cast<int>(argv.size()), argv.data(), o);
}

// Every row but the empty one names an output, so a refusal has to come from the options after it.
TEST(ExportOptions, RefusesCommandLinesThatCannotMakeAVideo) {
  const std::vector<std::vector<std::string>> bad = {
      {},                                              // no output
      {"--out", "a.mp4", "--size", "161x90"},          // odd width in 4:2:0
      {"--out", "a.mp4", "--size", "160x0"},
      {"--out", "a.mp4", "--codec", "ffv1"},           // FFV1 does not go into MP4
      {"--out", "a.mkv", "--codec", "vp9"},
      {"--out", "a.mp4", "--range", "5:3"},
      {"--out", "a.mp4", "--range", "-1:3"},
      {"--out", "a.mp4", "--range", "5"},
      {"--out", "a.mp4", "--fps", "29.97"},
      {"--out", "a.mp4", "--jobs", "0"},
      {"--out", "a.mp4", "--poster", "x"},
      {"--out", "a.mp4", "--crf", "60"},
      {"--out", "a.mp4", "--lead-in", "-1"},
      {"--out", "a.mp4", "--lead-in", "bar"},
      {"--out", "a.mp4", "--fps"},                     // value missing
      {"--out", "a.mp4", "--bogus", "1"},
  };
  for (const auto& args : bad) {
    // Fresh options for each row, so nothing a previous row set can affect the result.
    ExportOptions o;
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    EXPECT_FALSE(parse(args, o)) << shown;
  }
}

TEST(ExportOptions, ReadsAFullCommandLineAndPlacesTheStillsBesideTheVideo) {
  ExportOptions o;
  ASSERT_TRUE(parse({"--out", "out/show.mkv", "--size", "640x360", "--fps", "30", "--range", "60:68.5", "--codec",
                     "ffv1", "--jobs", "3", "--poster", "150"},
                    o));
  EXPECT_EQ(o.width, 640);
  EXPECT_EQ(o.height, 360);
  EXPECT_EQ(o.fps, 30);
  EXPECT_TRUE(o.range);
  EXPECT_DOUBLE_EQ(o.rangeStart, 60.0);
  EXPECT_DOUBLE_EQ(o.rangeEnd, 68.5);
  EXPECT_EQ(o.codec, VideoCodec::Ffv1);
  EXPECT_EQ(o.jobs, 3);
  EXPECT_TRUE(o.poster);
  EXPECT_DOUBLE_EQ(o.posterBeat, 150.0);
  // Still paths keep the directory of --out and swap the extension for a suffix.
  EXPECT_EQ(o.posterPath, "out/show_poster.png");
  EXPECT_EQ(o.sheetPath, "out/show_sheet.png");
  ExportOptions d;
  ASSERT_TRUE(parse({"--out", "show.mp4"}, d));
  EXPECT_FALSE(d.range);  // the whole show
  EXPECT_EQ(d.codec, VideoCodec::H264);
  EXPECT_EQ(d.crf, 16);
  EXPECT_EQ(d.jobs, 1);
  EXPECT_EQ(d.leadIn, kDefaultLeadInFrames);
  EXPECT_FALSE(d.warmUp);  // it changes no frame but those from beat 0
  ExportOptions q;
  ASSERT_TRUE(parse({"--out", "show.mp4", "--jobs", "4", "--lead-in", "0", "--warm-up"}, q));
  EXPECT_EQ(q.leadIn, 0);
  EXPECT_TRUE(q.warmUp);
  // q still holds warmUp = true from the parse above, so the later flag has to win.
  ASSERT_TRUE(parse({"--out", "show.mp4", "--warm-up", "--no-warm-up"}, q));
  EXPECT_FALSE(q.warmUp);  // the last one given
}

// Time left is the remaining frames over the given rate: 50 / 2.5 = 20 s. A rate of 0 shows "?".
// The last row's rate differs from 3529 / 4000, so the argument is printed, not a recomputed
// average.
TEST(ProgressBar, LineShowsFramesRateElapsedAndTimeLeft) {
  struct Case {
    int64_t done, total;
    double elapsed, fps;
    const char* text;
  } cases[] = {
      {0, 100, 5.0, 0.0, "[------------------------------] 0/100 frames  0.00 fps  elapsed 0:05  left ?"},
      {50, 100, 20.0, 2.5, "[###############---------------] 50/100 frames  2.50 fps  elapsed 0:20  left 0:20"},
      {3529, 3529, 4000.0, 1.0, "[##############################] 3529/3529 frames  1.00 fps  elapsed 1:06:40  left 0:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(progressLine(c.done, c.total, c.elapsed, c.fps), c.text);
}

Picture solid(uint8_t r, uint8_t g, uint8_t b) {
  Picture p;
  p.width = 20;
  p.height = 10;
  for (int i = 0; i < 200; ++i) p.rgba.insert(p.rgba.end(), {r, g, b, 255});
  return p;
}

TEST(ContactSheet, CellsRunInRowsInTheOrderGiven) {
  Picture a = solid(255, 0, 0), b = solid(0, 255, 0), c = solid(0, 0, 255);
  Picture sheet = makeContactSheet({&a, &b, &c}, 10, 2);
  // Two columns of 10x5 cells, two rows, 4-pixel gaps.
  ASSERT_EQ(sheet.width, 4 + 2 * 14);
  // Each row takes 5 pixels plus a 4-pixel gap, after one gap at the top: 22 in all.
  ASSERT_EQ(sheet.height, 4 + 2 * 9);
  auto at = [&](int x, int y) {
    const uint8_t* p = &sheet.rgba[(static_cast<size_t>(y) * sheet.width + x) * 4];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(4, 4), (std::vector<int>{255, 0, 0}));
  // The second cell starts at (18, 4), so this is its last pixel, (27, 8).
  EXPECT_EQ(at(18 + 9, 4 + 4), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(at(4, 13), (std::vector<int>{0, 0, 255}));
  // The empty fourth cell would cover x 18 to 27 and y 13 to 17; it keeps the background grey.
  EXPECT_EQ(at(20, 15), (std::vector<int>{24, 24, 24}));  // no fourth picture
}
}  // namespace
