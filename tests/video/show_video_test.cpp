// Exports of the real show, made by the fixture entries in CMakeLists.txt
// (two seconds at 160x90 from beat 40, in one process and in two) and the
// frame renderer's still of the same range, decoded back with libavformat:
// the frame count, the durations, a picture against the still, the sound
// against the decoded soundtrack, and the two-process export against the
// one-process one (also lossless, picture for picture).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#pragma GCC diagnostic pop

#include "tests/video/media_compare.h"
#include "tools/video_export/media_reader.h"
#include "tools/video_export/soundtrack.h"

namespace {
constexpr int kFps = 30;
constexpr int kFrames = 60;           // two seconds
constexpr double kStartBeat = 40.0;   // 101 beats a minute
constexpr int kRate = 44100;
const std::string kOut = VIDEO_OUT_DIR;
const char* const kExports[] = {"single.mp4", "jobs2.mp4"};

Picture readPng(const std::string& path) {
  Picture p;
  int channels = 0;
  unsigned char* pixels = stbi_load(path.c_str(), &p.width, &p.height, &channels, 4);
  if (pixels) {
    p.rgba.assign(pixels, pixels + static_cast<size_t>(p.width) * p.height * 4);
    stbi_image_free(pixels);
  }
  return p;
}

struct Decoded {
  VideoTrack video;
  AudioTrack audio;
  std::string error;
  bool ok = false;
};

// Each export is decoded once for all checks; frames 18 (beat 41, the
// poster), 36 (the still) and 30 (the second chunk's first) are kept.
const Decoded& decoded(const std::string& name) {
  static std::map<std::string, Decoded> cache;
  auto found = cache.find(name);
  if (found != cache.end()) return found->second;
  Decoded& d = cache[name];
  const std::string path = kOut + "/" + name;
  d.ok = readVideoTrack(path, {18, 30, 36}, d.video, d.error) && readAudioTrack(path, d.audio, d.error);
  return d;
}

class ShowExport : public ::testing::TestWithParam<const char*> {};

TEST_P(ShowExport, HoldsExactlyTheFramesOfTwoSecondsAtTheirTimes) {
  const Decoded& d = decoded(GetParam());
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.video.width, 160);
  EXPECT_EQ(d.video.height, 90);
  ASSERT_EQ(d.video.pts.size(), static_cast<size_t>(kFrames));
  for (int i = 0; i < kFrames; ++i) {
    double seconds = static_cast<double>(d.video.pts[i]) * d.video.timeBaseNum / d.video.timeBaseDen;
    EXPECT_NEAR(seconds, static_cast<double>(i) / kFps, 1e-6) << "frame " << i;
  }
}

TEST_P(ShowExport, VideoAndSoundLastEquallyLong) {
  const Decoded& d = decoded(GetParam());
  ASSERT_TRUE(d.ok) << d.error;
  ASSERT_GT(d.audio.channels, 0);
  double soundSeconds = static_cast<double>(d.audio.samples.size() / d.audio.channels) / d.audio.sampleRate;
  EXPECT_NEAR(d.video.endSeconds, 2.0, 1e-6);
  EXPECT_NEAR(soundSeconds, d.video.endSeconds, 1.0 / kFps);
  EXPECT_NEAR(d.audio.startSeconds, 0.0, 1.0 / kFps);
}

TEST_P(ShowExport, SoundIsTheSoundtrackOfTheRange) {
  const Decoded& d = decoded(GetParam());
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.audio.codec, "aac");
  ASSERT_EQ(d.audio.sampleRate, kRate);
  Soundtrack music;
  std::string error;
  ASSERT_TRUE(loadSoundtrack(std::string(SHOW_DATA_DIR) + "/music.ogg", music, error)) << error;
  ASSERT_EQ(d.audio.channels, music.channels);
  // Beat 40 at 101 beats a minute is 23.762 s into the music.
  const int64_t start = std::llround(kStartBeat * 60.0 / 101.0 * kRate);
  std::vector<float> reference = firstChannel(soundtrackSlice(music, start, 2 * kRate), music.channels);
  std::vector<float> heard = firstChannel(d.audio.samples, d.audio.channels);
  Alignment a = bestAlignment(reference, heard, kRate / 100);  // lags up to 10 ms
  std::printf("%s: correlation %.5f at an offset of %d samples\n", GetParam(), a.correlation, a.lag);
  EXPECT_GT(a.correlation, 0.99);
  EXPECT_LT(std::abs(a.lag), kRate / 1000) << "offset in samples";
}

TEST_P(ShowExport, PosterIsTheRenderedFrameOfItsBeat) {
  const Decoded& d = decoded(GetParam());
  ASSERT_TRUE(d.ok) << d.error;
  std::string name = GetParam();
  Picture poster = readPng(kOut + "/" + name.substr(0, name.size() - 4) + "_poster.png");
  ASSERT_EQ(poster.width, 160);
  EXPECT_GE(psnrLuma(d.video.pictures.at(18), poster), 35.0);
}

TEST(ShowExportStill, FrameMatchesTheFrameRenderersStillOfTheSameBeat) {
  // Frame 36 shows beat 42.02; the still was rendered after the same 36
  // frames from beat 40 (a lossless export gives it bit for bit), so only
  // the encoder's loss separates them. Measured on luma: at 160x90 the 4:2:0
  // chroma of the show's coloured lights alone costs several dB of RGB PSNR.
  const Decoded& d = decoded("single.mp4");
  ASSERT_TRUE(d.ok) << d.error;
  Picture still = readPng(kOut + "/still/beat_042.020.png");
  ASSERT_EQ(still.width, 160);
  ASSERT_EQ(d.video.pictures.count(36), 1u);
  const double match = psnrLuma(d.video.pictures.at(36), still);
  std::printf("frame 36 against the still: luma PSNR %.2f dB, RGB PSNR %.2f dB\n", match,
              psnrRgb(d.video.pictures.at(36), still));
  EXPECT_GE(match, 35.0);
  // The frame six steps earlier is further off: the check sees the timing.
  EXPECT_LT(psnrLuma(d.video.pictures.at(30), still), match - 1.0);
}

TEST(ShowExportJobs, TwoProcessesGiveTheFramesAndTimesOfOne) {
  const Decoded& one = decoded("single.mp4");
  const Decoded& two = decoded("jobs2.mp4");
  ASSERT_TRUE(one.ok) << one.error;
  ASSERT_TRUE(two.ok) << two.error;
  EXPECT_EQ(two.video.pts, one.video.pts);
  EXPECT_EQ(two.video.timeBaseNum * one.video.timeBaseDen, one.video.timeBaseNum * two.video.timeBaseDen);
  EXPECT_DOUBLE_EQ(two.video.endSeconds, one.video.endSeconds);
  EXPECT_EQ(two.audio.samples.size(), one.audio.samples.size());
  // The chunks are gone once joined.
  EXPECT_FALSE(std::filesystem::exists(kOut + "/jobs2.mp4.chunks"));
}

// The first 30 frames of two lossless exports in kOut: the same times and,
// frame by frame, the same bytes.
void expectTheSame30Pictures(const std::string& first, const std::string& second) {
  VideoTrack one, two;
  std::string error;
  std::vector<int64_t> frames;
  for (int64_t i = 0; i < 30; ++i) frames.push_back(i);
  ASSERT_TRUE(readVideoTrack(kOut + "/" + first, frames, one, error)) << error;
  ASSERT_TRUE(readVideoTrack(kOut + "/" + second, frames, two, error)) << error;
  ASSERT_EQ(one.pts.size(), 30u);
  ASSERT_EQ(two.pts, one.pts);
  for (int64_t i = 0; i < 30; ++i) {
    EXPECT_TRUE(one.pictures.at(i).rgba == two.pictures.at(i).rgba)
        << first << " vs " << second << ", frame " << i << ": RGB PSNR "
        << psnrRgb(one.pictures.at(i), two.pictures.at(i)) << " dB";
  }
}

TEST(ShowExportJobs, ChunksHoldTheVeryPicturesOfOneProcess) {
  // Both lossless and without the warm-up; the second chunk keeps frames 15
  // to 29 and renders 0 to 14 before them, as one process does, so every
  // picture is the same: a lead-in frame kept, a frame lost at the seam or
  // chunks joined out of order show as a difference.
  expectTheSame30Pictures("lossless.mkv", "lossless_jobs2.mkv");
}

TEST(ShowExportWarmUp, AnExportFromMidShowHoldsNoTraceOfTheWarmUp) {
  // The warm-up renders the scenes at time 0 while loading; an export from
  // beat 40 made after it must hold the pictures of one made without it
  // (no ghost of the warm-up's picture in its first frames).
  expectTheSame30Pictures("lossless.mkv", "lossless_warm.mkv");
}

TEST(ShowStill, AStillsBytesDependNeitherOnTheStillsBeforeItNorOnTheWarmUp) {
  // The same still, once alone without the warm-up and once after the
  // warm-up and a still of another scene (beat 150) in the same process.
  Picture alone = readPng(kOut + "/still/beat_042.020.png");
  Picture after = readPng(kOut + "/still_after/beat_042.020.png");
  ASSERT_EQ(alone.width, 160);
  ASSERT_EQ(after.width, 160);
  EXPECT_TRUE(after.rgba == alone.rgba) << "RGB PSNR " << psnrRgb(after, alone) << " dB";
}

TEST_P(ShowExport, ContactSheetHoldsTheDownbeatFrame) {
  // Beat 41 is the range's only downbeat: one cell, frame 18, unscaled.
  const Decoded& d = decoded(GetParam());
  ASSERT_TRUE(d.ok) << d.error;
  std::string name = GetParam();
  Picture sheet = readPng(kOut + "/" + name.substr(0, name.size() - 4) + "_sheet.png");
  ASSERT_EQ(sheet.width, 4 + 160 + 4);
  ASSERT_EQ(sheet.height, 4 + 90 + 4);
  Picture cell;
  cell.width = 160;
  cell.height = 90;
  for (int y = 0; y < 90; ++y) {
    const uint8_t* row = &sheet.rgba[(static_cast<size_t>(y + 4) * sheet.width + 4) * 4];
    cell.rgba.insert(cell.rgba.end(), row, row + 160 * 4);
  }
  EXPECT_EQ(psnrRgb(cell, d.video.pictures.at(18)), std::numeric_limits<double>::infinity());
}
INSTANTIATE_TEST_SUITE_P(Exports, ShowExport, ::testing::ValuesIn(kExports),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(0, std::string(info.param).find('.'));
                         });

}  // namespace
