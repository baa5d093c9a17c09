// The player end to end with a fake device: loading, the paused start, the
// refills the worker makes on done messages, the clock, and the silent paths
// (missing file, bad data, no frames). A device that cannot open: see
// music_failure_test.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "audio/music_player.h"
#include "tests/audio/fake_music_device.h"
#include "tests/audio/ogg_encoder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Polls `done` for up to two seconds.
template <typename Done>
bool eventually(Done done) {
  for (auto until = Clock::now() + std::chrono::seconds(2); Clock::now() < until;) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

double millisecondsOf(void (*action)(MusicPlayer&), MusicPlayer& player) {
  auto start = Clock::now();
  action(player);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

TEST(MusicPlayer, PlaysThroughTheRingAndStops) {
  const std::vector<uint8_t> ogg = encodeOggVorbis(2, makeTestTone(2, 20000));
  FakeMusicDevice device;
  MusicPlayer player(&device);
  ASSERT_TRUE(player.loadFromMemory(ogg.data(), ogg.size()));
  ASSERT_EQ(player.channels(), 2);
  ASSERT_EQ(player.totalFrames(), 20000);

  // resume() waits for the primed, paused device before it restarts it.
  player.resume();
  EXPECT_EQ(device.opens.load(), 1);
  EXPECT_EQ(device.openedChannels.load(), 2);
  EXPECT_EQ(device.openedRate.load(), 44100u);
  EXPECT_EQ(device.pauses.load(), 1);
  // Paused before the first buffer: a device that plays at its first write
  // stays silent until resume.
  EXPECT_EQ(device.writesWhilePlaying.load(), 0);
  EXPECT_EQ(device.writesBeforePause.load(), 0u);
  EXPECT_EQ(device.writes().size(), 8u);
  EXPECT_EQ(device.restarts.load(), 1);

  device.setPosition(12345);
  EXPECT_EQ(player.position(), 12345u);

  // Done messages: the worker refills 2048 frames, then the last 1568, then nothing.
  device.finishBuffers(4);
  ASSERT_TRUE(eventually([&] { return device.writes().size() == 10; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::vector<RecordedWrite> writes = device.writes();
  ASSERT_EQ(writes.size(), 10u);
  EXPECT_EQ(writes[8].samples, player.samples() + 16384 * 2);
  EXPECT_EQ(writes[8].frames, 2048u);
  EXPECT_EQ(writes[9].samples, player.samples() + 18432 * 2);
  EXPECT_EQ(writes[9].frames, 1568u);

  EXPECT_TRUE(player.stop());
  EXPECT_EQ(device.closes.load(), 1);
  // A second piece is refused: there is one player per piece.
  EXPECT_FALSE(player.loadFromMemory(ogg.data(), ogg.size()));
}

TEST(MusicPlayer, SilentWithoutMusic) {
  std::vector<uint8_t> ogg = encodeOggVorbis(1, makeTestTone(1, 8000));
  std::vector<uint8_t> truncated(ogg.begin(), ogg.begin() + 60);  // inside the first header
  std::vector<uint8_t> corrupt = ogg;
  for (size_t i = 28; i < 80 && i < corrupt.size(); ++i) corrupt[i] ^= 0x5A;  // the identification header
  const std::vector<uint8_t> empty;

  struct Case {
    const char* what;
    const std::vector<uint8_t>* bytes;  // null: read a missing file
  } cases[] = {{"missing file", nullptr}, {"truncated", &truncated}, {"corrupted", &corrupt}, {"empty", &empty}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMusicDevice device;
    MusicPlayer player(&device);
    bool loaded = c.bytes ? player.loadFromMemory(c.bytes->data(), c.bytes->size())
                          : player.load("/nonexistent/music.ogg");
    EXPECT_FALSE(loaded);
    EXPECT_EQ(player.samples(), nullptr);
    player.resume();
    EXPECT_EQ(player.position(), 0u);
    // No worker: stop returns at once instead of waiting out its bound.
    EXPECT_LT(millisecondsOf([](MusicPlayer& p) { EXPECT_TRUE(p.stop()); }, player), 1000.0);
    EXPECT_EQ(device.opens.load(), 0);
    EXPECT_EQ(device.restarts.load(), 0);
  }
}

// (A piece of no frames is refused at load: music_failure_test.)
TEST(MusicPlayer, ShortPiecesQueueOnlyWhatExists) {
  struct Case {
    int32_t frames;
    size_t writes;
  } cases[] = {{5000, 3}, {20000, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    const std::vector<uint8_t> ogg = encodeOggVorbis(1, makeTestTone(1, c.frames));
    FakeMusicDevice device;
    MusicPlayer player(&device);
    ASSERT_TRUE(player.loadFromMemory(ogg.data(), ogg.size()));
    EXPECT_EQ(player.totalFrames(), c.frames);
    player.resume();
    device.finishBuffers(8);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<RecordedWrite> writes = device.writes();
    EXPECT_EQ(writes.size(), c.writes);
    uint32_t queued = 0;
    for (const RecordedWrite& w : writes) {
      EXPECT_EQ(w.samples, player.samples() + queued);
      queued += w.frames;
    }
    EXPECT_EQ(queued, static_cast<uint32_t>(c.frames));
    EXPECT_TRUE(player.stop());
  }
}

TEST(MusicPlayer, ManualClockReplacesTheDevice) {
  FakeMusicDevice device;
  MusicPlayer player(&device);
  EXPECT_EQ(player.position(), 0u);
  player.setManualClockSamples(261980);  // about beat 10
  EXPECT_EQ(player.position(), 261980u);
  player.setManualClockSamples(0x80000000u);
  EXPECT_EQ(player.position(), 0x80000000u);
}

}  // namespace
