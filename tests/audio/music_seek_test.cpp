// Seeking and muting the player with a fake device: the device is emptied,
// the ring refilled from the new frame, the clock restarts there (playing or
// paused), and muting queues silence while the clock runs on.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "audio/music_player.h"
#include "tests/audio/fake_music_device.h"
#include "tests/audio/ogg_encoder.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename Done>
bool eventually(Done done) {
  for (auto until = Clock::now() + std::chrono::seconds(2); Clock::now() < until;) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

constexpr int32_t kFrames = 100000;

class MusicSeek : public ::testing::Test {
 protected:
  void SetUp() override {
    ogg_ = encodeOggVorbis(2, makeTestTone(2, kFrames));
    ASSERT_TRUE(player_.loadFromMemory(ogg_.data(), ogg_.size()));
    ASSERT_EQ(player_.totalFrames(), kFrames);
  }
  void TearDown() override { EXPECT_TRUE(player_.stop()); }

  // Waits until the worker has carried out the seek: flushed once more and
  // queued `writes` buffers since.
  void awaitRefill(int32_t flushes, size_t writes) {
    ASSERT_TRUE(eventually([&] { return device_.flushes.load() == flushes && device_.writes().size() == writes; }));
  }
  // The frame each recorded write starts at (-1: not inside the music).
  std::vector<int64_t> writtenFrames() {
    std::vector<int64_t> frames;
    for (const RecordedWrite& w : device_.writes()) {
      int64_t at = w.samples - player_.samples();
      frames.push_back(at >= 0 && at < int64_t{kFrames} * 2 ? at / 2 : -1);
    }
    return frames;
  }

  std::vector<uint8_t> ogg_;
  FakeMusicDevice device_;
  MusicPlayer player_{&device_};
};

TEST_F(MusicSeek, RefillsFromTheNewFrameAndTheClockRestartsThere) {
  struct Case {
    const char* what;
    bool playing;
    uint32_t target;
    std::vector<int64_t> frames;  // first frame of each buffer queued after the seek
    uint32_t expectedClock;       // position() with the device at 0
  } cases[] = {
      {"paused, forwards", false, 50000, {50000, 52048, 54096, 56144, 58192, 60240, 62288, 64336}, 50000},
      {"playing, backwards", true, 1000, {1000, 3048, 5096, 7144, 9192, 11240, 13288, 15336}, 1000},
      {"near the end: only what is left", true, 96000, {96000, 98048}, 96000},
      {"past the end: clamped, nothing queued", true, 200000, {}, 100000},
  };
  player_.resume();
  player_.pause();
  int32_t flushes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.playing) player_.resume();
    device_.setPosition(7777);  // whatever the device counted before the seek
    player_.seek(c.target);
    // The target at once, before the worker has acted on it.
    EXPECT_EQ(player_.position(), c.expectedClock);
    awaitRefill(++flushes, c.frames.size());
    EXPECT_EQ(writtenFrames(), c.frames);
    EXPECT_EQ(player_.position(), c.expectedClock) << "the device's count starts again at the target";
    device_.setPosition(300);
    EXPECT_EQ(player_.position(), c.expectedClock + 300);
    if (c.playing) player_.pause();
  }
}

TEST_F(MusicSeek, RefillsAfterASeekContinueFromIt) {
  player_.resume();
  player_.seek(40000);
  awaitRefill(1, 8);
  device_.finishBuffers(2);
  ASSERT_TRUE(eventually([&] { return device_.writes().size() == 10; }));
  std::vector<int64_t> frames = writtenFrames();
  EXPECT_EQ(frames[8], 40000 + 8 * 2048);
  EXPECT_EQ(frames[9], 40000 + 9 * 2048);
  EXPECT_EQ(device_.writes()[8].slot, 0) << "the ring restarts at slot 0";
}

TEST_F(MusicSeek, MutedQueuesSilenceAndKeepsTheClock) {
  player_.resume();
  device_.setPosition(5000);
  player_.setMuted(true);
  // Refills from now on are silence of the music's lengths; the device is
  // not emptied (that would restart its stream) and the clock is untouched.
  device_.finishBuffers(2);
  ASSERT_TRUE(eventually([&] { return device_.writes().size() == 10; }));
  EXPECT_EQ(device_.flushes.load(), 0);
  std::vector<RecordedWrite> writes = device_.writes();
  for (size_t i = 8; i < 10; ++i) {
    EXPECT_EQ(writes[i].frames, 2048u);
    for (uint32_t k = 0; k < writes[i].frames * 2; ++k) ASSERT_EQ(writes[i].samples[k], 0) << "refill " << i;
  }
  EXPECT_EQ(player_.position(), 5000u);

  // Unmuted: the music again, from where the ring stands (frame 16384 + 2 x 2048).
  player_.setMuted(false);
  device_.finishBuffers(1);
  ASSERT_TRUE(eventually([&] { return device_.writes().size() == 11; }));
  EXPECT_EQ(writtenFrames()[10], 16384 + 2 * 2048);
  // A seek while muted queues silence too.
  player_.setMuted(true);
  player_.seek(60000);
  awaitRefill(1, 8);
  for (const RecordedWrite& w : device_.writes()) ASSERT_EQ(w.samples[0], 0);
  EXPECT_EQ(player_.position(), 60000u);
}

TEST(MusicSeekWithoutMusic, DoesNothing) {
  FakeMusicDevice device;
  MusicPlayer player(&device);
  player.seek(1234);
  player.setMuted(true);
  EXPECT_EQ(player.position(), 0u);
  EXPECT_EQ(device.flushes.load(), 0);
  EXPECT_TRUE(player.stop());
}

}  // namespace
