// Encoding synthetic pictures and sound with the export's writer and reading
// them back with libavformat: frame times, colour tags, picture and sound
// fidelity, the index at the front of an MP4, lossless FFV1, and joining
// chunks without re-encoding.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/pixfmt.h>
}

#include "tests/support/full_disk.h"
#include "tests/video/media_compare.h"
#include "tools/video_export/chunk_join.h"
#include "tools/video_export/media_reader.h"
#include "tools/video_export/media_writer.h"

namespace {
constexpr int kWidth = 64;
constexpr int kHeight = 36;
constexpr int kFps = 30;
constexpr int kRate = 44100;
// 44100 / 30 = 1470 with no remainder, so the sound of frame f starts at sample f x 1470 exactly
// and no rounding builds up along a clip.
constexpr int kSoundPerFrame = kRate / kFps;

// Smooth colour waves that move with the frame, the kind of picture the
// show makes (no noise or hard edges, which 4:2:0 at this size would lose).
Picture pattern(int64_t frame, int width = kWidth, int height = kHeight) {
  Picture p;
  p.width = width;
  p.height = height;
  p.rgba.resize(static_cast<size_t>(width) * height * 4);
  const double t = static_cast<double>(frame);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* q = &p.rgba[(static_cast<size_t>(y) * width + x) * 4];
      // The waves stay between 38 and 218, so the cast to a byte cannot wrap around. The three
      // channels move at different rates with the frame number, so a picture shown at the wrong
      // time differs from the expected one.
      q[0] = static_cast<uint8_t>(128.0 + 90.0 * std::sin(x * 0.09 + t * 0.2));
      q[1] = static_cast<uint8_t>(128.0 + 90.0 * std::sin(y * 0.11 - t * 0.15));
      q[2] = static_cast<uint8_t>(128.0 + 90.0 * std::cos((x + y) * 0.07 + t * 0.1));
      q[3] = 255;
    }
  }
  return p;
}

// A 440 Hz tone on the left, 660 Hz on the right, from sample `start` on.
std::vector<int16_t> tone(int64_t start, int64_t frames) {
  std::vector<int16_t> s(static_cast<size_t>(frames) * 2);
  for (int64_t i = 0; i < frames; ++i) {
    // Time is counted from the absolute sample number, not from the start of this call. tone(0,
    // 1470) followed by tone(1470, 1470) therefore equals tone(0, 2940), with no jump in phase
    // where two calls meet.
    double t = static_cast<double>(start + i) / kRate;
    s[static_cast<size_t>(i) * 2] = static_cast<int16_t>(12000.0 * std::sin(2.0 * M_PI * 440.0 * t));
    s[static_cast<size_t>(i) * 2 + 1] = static_cast<int16_t>(12000.0 * std::sin(2.0 * M_PI * 660.0 * t));
  }
  return s;
}

// Gives a test its own folder and the helpers to encode the synthetic clip into it. The expected
// pictures and sound are not stored: pattern() and tone() compute them again from the frame or
// sample number, so a test can check any frame it reads back.
class MediaRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    av_log_set_level(AV_LOG_ERROR);
    // The process id and the test's name keep tests that run at the same time, or in another
    // process, out of each other's folder, which TearDown deletes whole.
    dir_ = std::filesystem::temp_directory_path() /
           ("video_media_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }

  // Frames [first, first + count) of the pattern, with the tone when asked.
  static bool encode(const std::string& file, int64_t first, int64_t count, bool sound,
                     VideoCodec codec = VideoCodec::H264, int width = kWidth, int height = kHeight) {
    MediaWriter w;
    // The order matters: the file is opened, the tracks are declared, then the writer is started.
    // The chain stops at the first step that fails, so the error reported at the end belongs to
    // that step.
    bool ok = w.open(file, containerForPath(file)) &&
              w.addEncodedVideo(VideoSettings{width, height, kFps, codec, 16, "slow"}) &&
              (!sound || w.addAudio(AudioSettings{})) && w.start();
    for (int64_t f = first; ok && f < first + count; ++f) {
      // The writer is given f itself, not a number counted from `first`. A chunk made with first =
      // 10 thus hands over 10 as its first frame number, and shows the picture that a single
      // encode has there.
      ok = w.writePicture(pattern(f, width, height).rgba.data(), f);
      if (ok && sound) ok = w.writeSound(tone(f * kSoundPerFrame, kSoundPerFrame).data(), kSoundPerFrame);
    }
    ok = ok && w.finish();
    EXPECT_TRUE(ok) << w.error();
    return ok;
  }

  static std::vector<int64_t> framesOf(const VideoTrack& track) {
    std::vector<int64_t> frames;
    // Turns a timestamp into a frame number: pts times the time base is seconds, times kFps is
    // frames. With a time base of 1/15360, pts 3584 gives 3584 x 30 / 15360 = 7. The
    // multiplication comes first because the integer division drops the remainder.
    for (int64_t pts : track.pts) frames.push_back(pts * track.timeBaseNum * kFps / track.timeBaseDen);
    return frames;
  }

  std::filesystem::path dir_;
};

// The numbers 0 to count - 1, used both as the frames to read back and as the frame numbers
// expected in a file without gaps.
std::vector<int64_t> sequence(int64_t count) {
  std::vector<int64_t> v;
  for (int64_t i = 0; i < count; ++i) v.push_back(i);
  return v;
}

TEST_F(MediaRoundTrip, H264FramesKeepTheirTimesTagsAndPictures) {
  const std::string file = path("clip.mp4");
  ASSERT_TRUE(encode(file, 0, 24, true));
  VideoTrack video;
  std::string error;
  ASSERT_TRUE(readVideoTrack(file, sequence(24), video, error)) << error;
  EXPECT_EQ(video.codec, "h264");
  EXPECT_EQ(framesOf(video), sequence(24));
  // The end is that of the last frame's display, not its start: 24 frames at 30 fps end at 0.8 s,
  // while frame 23 starts at about 0.767 s.
  EXPECT_NEAR(video.endSeconds, 24.0 / kFps, 1e-6);
  EXPECT_EQ(video.colorSpace, AVCOL_SPC_BT709);
  EXPECT_EQ(video.colorPrimaries, AVCOL_PRI_BT709);
  EXPECT_EQ(video.colorTransfer, AVCOL_TRC_BT709);
  // AVCOL_RANGE_MPEG is the limited range, with luma from 16 to 235 in 8 bits. A player that reads
  // the wrong tag shows washed-out or crushed pictures even when the coded data is right.
  EXPECT_EQ(video.colorRange, AVCOL_RANGE_MPEG);
  for (int64_t f : {0, 7, 23}) {
    // A conversion that mixed up BT.601 and BT.709 or the ranges lands far
    // below this.
    EXPECT_GE(psnrRgb(video.pictures[f], pattern(f)), 35.0) << "frame " << f;
  }
}

TEST_F(MediaRoundTrip, AFullDiskFailsTheExportAndLeavesNoFile) {
  // An MP4 (its index moved to the front at the end) and a Matroska file.
  for (const char* name : {"clip.mp4", "clip.mkv"}) {
    SCOPED_TRACE(name);
    const std::string file = path(name);
    const VideoCodec codec = std::string(name).find(".mkv") != std::string::npos ? VideoCodec::Ffv1 : VideoCodec::H264;
    bool ok = true;
    // Declared outside the block below so that it outlives the FullDisk object and its error can
    // still be read afterwards.
    MediaWriter w;
    {
      FullDisk full(4096);
      ok = w.open(file, containerForPath(file)) && w.addEncodedVideo(VideoSettings{kWidth, kHeight, kFps, codec, 16, "slow"}) &&
           w.addAudio(AudioSettings{}) && w.start();
      for (int64_t f = 0; ok && f < 30; ++f) {
        ok = w.writePicture(pattern(f).rgba.data(), f) && w.writeSound(tone(f * kSoundPerFrame, kSoundPerFrame).data(), kSoundPerFrame);
      }
      // Written data may sit in buffers for a while, so the failure can surface in any call up to
      // this one. The test asks only that one of them reports it.
      ok = ok && w.finish();
    }
    EXPECT_FALSE(ok);
    EXPECT_NE(w.error().find(file), std::string::npos) << w.error();
    // Checked while the writer still exists, so the file must already be absent after the failure,
    // without help from the destructor.
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  // Nothing half-written is left beside it either, once the writers are gone.
  EXPECT_TRUE(std::filesystem::is_empty(dir_));

  // A device is written in place, never replaced by a file.
  MediaWriter w;
  // The container is named outright because this path has no extension to choose one by.
  bool ok = w.open("/dev/null", "matroska") &&
            w.addEncodedVideo(VideoSettings{kWidth, kHeight, kFps, VideoCodec::Ffv1, 16, "slow"}) && w.start() &&
            w.writePicture(pattern(0).rgba.data(), 0) && w.finish();
  EXPECT_TRUE(ok) << w.error();
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST_F(MediaRoundTrip, AacSoundLastsAsLongAsTheFramesAndIsNotShifted) {
  const std::string file = path("clip.mp4");
  ASSERT_TRUE(encode(file, 0, 45, true));
  AudioTrack audio;
  std::string error;
  ASSERT_TRUE(readAudioTrack(file, audio, error)) << error;
  EXPECT_EQ(audio.codec, "aac");
  EXPECT_EQ(audio.sampleRate, kRate);
  ASSERT_EQ(audio.channels, 2);
  const int64_t expected = 45 * kSoundPerFrame;
  // AAC codes sound in blocks of 1024 samples per channel, so the decoded length need not match
  // exactly. One video frame, 1470 samples, is allowed either way around the expected 66150.
  EXPECT_NEAR(static_cast<double>(audio.samples.size() / 2), static_cast<double>(expected), kSoundPerFrame);
  EXPECT_NEAR(audio.startSeconds, 0.0, 1e-3);
  Alignment a = bestAlignment(firstChannel(tone(0, expected), 2), firstChannel(audio.samples, 2), 200);
  EXPECT_GT(a.correlation, 0.99);
  // kRate / 1000 is 44 in integers, so the best lag may be at most 43 samples, just under a
  // millisecond.
  EXPECT_LT(std::abs(a.lag), kRate / 1000);
  EXPECT_GE(audio.bitRate, 250000);
}

TEST_F(MediaRoundTrip, Mp4IndexComesBeforeTheData) {
  const std::string file = path("clip.mp4");
  ASSERT_TRUE(encode(file, 0, 6, true));
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // In an MP4, moov holds the index and mdat the coded data. With moov first, a player can start
  // before the whole file has arrived. find() returns the first match, so the comparison is
  // between the first places where the names occur.
  size_t moov = bytes.find("moov"), mdat = bytes.find("mdat");
  ASSERT_NE(moov, std::string::npos);
  ASSERT_NE(mdat, std::string::npos);
  EXPECT_LT(moov, mdat);
}

TEST_F(MediaRoundTrip, Ffv1InMatroskaIsLossless) {
  const std::string file = path("clip.mkv");
  ASSERT_TRUE(encode(file, 0, 5, true, VideoCodec::Ffv1, 63, 35));  // odd sizes are fine without 4:2:0
  VideoTrack video;
  std::string error;
  ASSERT_TRUE(readVideoTrack(file, sequence(5), video, error)) << error;
  EXPECT_EQ(video.codec, "ffv1");
  ASSERT_EQ(video.pts.size(), 5u);
  EXPECT_EQ(video.colorSpace, AVCOL_SPC_RGB);
  // Compares whole buffers, alpha included, so one value that is off by 1 fails the test.
  for (int64_t f = 0; f < 5; ++f) EXPECT_EQ(video.pictures[f].rgba, pattern(f, 63, 35).rgba) << "frame " << f;
}

// Compares the files byte for byte, container included, so a creation time or a result that
// depends on thread timing would fail it as much as a changed picture.
TEST_F(MediaRoundTrip, TheSameInputGivesTheSameFile) {
  ASSERT_TRUE(encode(path("a.mp4"), 0, 20, true));
  ASSERT_TRUE(encode(path("b.mp4"), 0, 20, true));
  auto bytes = [](const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(bytes(path("a.mp4")), bytes(path("b.mp4")));
}

TEST_F(MediaRoundTrip, WriterReportsAFileItCannotCreate) {
  MediaWriter w;
  const std::string file = path("missing/folder/clip.mp4");
  // Opening and declaring the track succeed although the folder is missing; start() is the call
  // that reports it.
  ASSERT_TRUE(w.open(file, "mp4"));
  ASSERT_TRUE(w.addEncodedVideo(VideoSettings{kWidth, kHeight, kFps, VideoCodec::H264, 16, "slow"}));
  EXPECT_FALSE(w.start());
  EXPECT_NE(w.error().find("missing/folder/clip.mp4"), std::string::npos) << w.error();
}

// Joining: chunks encoded separately, copied into one file with the sound.
class ChunkJoin : public MediaRoundTrip {
 protected:
  // Runs a whole join: opens the output, lets joinChunks copy the video and call back for the
  // sound, then finishes the file. Adding the sound track and starting the writer are passed as a
  // callback, so joinChunks decides when they happen.
  bool join(const std::vector<std::string>& chunks, const std::vector<Chunk>& plan, const std::string& out,
            JoinedChunks& joined, std::string& error) {
    MediaWriter w;
    int64_t soundDone = 0;
    // Takes the total number of frames so far, not an increment, and soundDone remembers what is
    // already written. soundUpTo(10) writes 14700 samples; soundUpTo(21) then adds 16170 to reach
    // 30870.
    auto soundUpTo = [&](int64_t frames) {
      int64_t want = frames * kSoundPerFrame;
      bool ok = w.writeSound(tone(soundDone, want - soundDone).data(), want - soundDone);
      soundDone = want;
      return ok;
    };
    return w.open(out, "mp4") &&
           joinChunks(chunks, plan, kFps, w, [&] { return w.addAudio(AudioSettings{}) && w.start(); }, soundUpTo,
                      joined, error) &&
           w.finish();
  }
};

TEST_F(ChunkJoin, JoinedChunksHaveTheFramesAndTimesOfOneEncode) {
  ASSERT_TRUE(encode(path("single.mp4"), 0, 30, true));
  ASSERT_TRUE(encode(path("c0.mp4"), 0, 10, false));
  ASSERT_TRUE(encode(path("c1.mp4"), 10, 11, false));
  ASSERT_TRUE(encode(path("c2.mp4"), 21, 9, false));
  JoinedChunks joined;
  std::string error;
  // A plan entry is first frame, end frame (exclusive) and lead frames. {10, 21, 5} matches the 11
  // frames encoded from 10 on; the lead of 5 is not in the chunk files.
  ASSERT_TRUE(join({path("c0.mp4"), path("c1.mp4"), path("c2.mp4")}, {{0, 10, 0}, {10, 21, 5}, {21, 30, 5}},
                   path("joined.mp4"), joined, error))
      << error;
  EXPECT_EQ(joined.frames, 30);
  EXPECT_TRUE(joined.complete);
  VideoTrack single, together;
  ASSERT_TRUE(readVideoTrack(path("single.mp4"), {}, single, error)) << error;
  // Frames 9 and 10 lie on either side of the first seam, and 29 is the last frame, so a picture
  // lost or repeated at that join shows up here.
  ASSERT_TRUE(readVideoTrack(path("joined.mp4"), {9, 10, 29}, together, error)) << error;
  EXPECT_EQ(framesOf(together), sequence(30));
  EXPECT_EQ(framesOf(together), framesOf(single));
  EXPECT_DOUBLE_EQ(together.endSeconds, single.endSeconds);
  for (int64_t f : {9, 10, 29}) EXPECT_GE(psnrRgb(together.pictures[f], pattern(f)), 35.0) << "frame " << f;
  AudioTrack audio;
  ASSERT_TRUE(readAudioTrack(path("joined.mp4"), audio, error)) << error;
  EXPECT_NEAR(static_cast<double>(audio.samples.size() / 2), 30.0 * kSoundPerFrame, kSoundPerFrame);
}

TEST_F(ChunkJoin, AShortChunkIsTheLastOneJoined) {
  // A stopped export: the first chunk holds 6 of its 10 frames.
  ASSERT_TRUE(encode(path("c0.mp4"), 0, 6, false));
  // This chunk is complete, yet none of it may be used: its frames start at 10, and joining them
  // after frame 5 would leave out frames 6 to 9.
  ASSERT_TRUE(encode(path("c1.mp4"), 10, 10, false));
  JoinedChunks joined;
  std::string error;
  ASSERT_TRUE(join({path("c0.mp4"), path("c1.mp4")}, {{0, 10, 0}, {10, 20, 5}}, path("joined.mp4"), joined, error))
      << error;
  EXPECT_EQ(joined.frames, 6);
  EXPECT_FALSE(joined.complete);
  VideoTrack video;
  ASSERT_TRUE(readVideoTrack(path("joined.mp4"), {}, video, error)) << error;
  EXPECT_EQ(framesOf(video), sequence(6));
}

TEST_F(ChunkJoin, ChunksEncodedDifferentlyAreRefused) {
  ASSERT_TRUE(encode(path("c0.mp4"), 0, 5, false));
  // Two pixels wider, and still even as 4:2:0 needs, so the chunk itself encodes well and the
  // refusal has to come from the join. Copied packets share one track, which has one picture size.
  ASSERT_TRUE(encode(path("c1.mp4"), 5, 5, false, VideoCodec::H264, kWidth + 2, kHeight));
  JoinedChunks joined;
  std::string error;
  EXPECT_FALSE(join({path("c0.mp4"), path("c1.mp4")}, {{0, 5, 0}, {5, 10, 5}}, path("joined.mp4"), joined, error));
  // The message must name the chunk that does not fit, not the first one or the output.
  EXPECT_NE(error.find("c1.mp4"), std::string::npos) << error;
}
}  // namespace
