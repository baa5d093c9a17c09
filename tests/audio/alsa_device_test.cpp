// The ALSA music device against ALSA's own plugins, through a private
// configuration (ALSA_CONFIG_PATH) that makes "default" a file plugin over
// the null plugin: what the device plays lands in a file, byte for byte.
// The null plugin consumes at once, so playback here takes no real time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/run_demo.h"
#include "audio/music_player.h"
#include "seam/music_device.h"
#include "tests/audio/ogg_encoder.h"

namespace {

using Clock = std::chrono::steady_clock;

class AlsaDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string dir = ::testing::TempDir();
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    config_ = dir + "alsa_" + name + ".conf";
    output_ = dir + "alsa_" + name + ".raw";
    std::remove(output_.c_str());
  }
  void TearDown() override {
    std::remove(config_.c_str());
    std::remove(output_.c_str());
  }

  void useConfig(const std::string& defaultPcm) {
    std::ofstream(config_) << "pcm.!default " << defaultPcm << "\n";
    setenv("ALSA_CONFIG_PATH", config_.c_str(), 1);
  }
  void useFileOutput() {
    useConfig("{ type file slave.pcm { type null } file \"" + output_ + "\" format \"raw\" }");
  }
  // What reached the output after the lead-in of silence that a fresh
  // stream plays ahead of the music: true when the output is silence
  // followed by exactly `music`.
  ::testing::AssertionResult playedAfterSilence(const int16_t* music, size_t count) {
    const std::vector<int16_t> out = played();
    if (out.size() < count) return ::testing::AssertionFailure() << "only " << out.size() << " samples played";
    size_t lead = out.size() - count;
    for (size_t i = 0; i < lead; ++i) {
      if (out[i] != 0) return ::testing::AssertionFailure() << "sound before the music at sample " << i;
    }
    if (!std::equal(out.begin() + static_cast<std::ptrdiff_t>(lead), out.end(), music)) {
      return ::testing::AssertionFailure() << "the music differs (" << lead << " samples of lead-in)";
    }
    return ::testing::AssertionSuccess();
  }
  std::vector<int16_t> played() {
    std::ifstream in(output_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::copy(bytes.begin(), bytes.begin() + samples.size() * 2, reinterpret_cast<char*>(samples.data()));
    return samples;
  }

  std::string config_, output_;
};

TEST_F(AlsaDevice, PlaysBuffersInOrderAndCountsThem) {
  useFileOutput();
  std::vector<int16_t> samples(2 * 5000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 7);
  MusicDevice* device = platformCreateMusicDevice();
  ASSERT_TRUE(device->open(2, 44100));
  device->write(0, samples.data(), 2048);
  device->write(1, samples.data() + 2048 * 2, 2048);
  device->write(2, samples.data() + 4096 * 2, 904);
  device->pause();
  EXPECT_EQ(device->wait(8).buffersDone, 0) << "nothing plays before restart";
  EXPECT_EQ(device->position(), 0u);

  device->restart();
  int32_t done = 0;
  for (auto until = Clock::now() + std::chrono::seconds(3); done < 3 && Clock::now() < until;) {
    done += device->wait(8).buffersDone;
  }
  EXPECT_EQ(done, 3);
  EXPECT_EQ(device->position(), 5000u);
  device->close();
  EXPECT_TRUE(device->wait(8).closed);
  EXPECT_TRUE(playedAfterSilence(samples.data(), samples.size()));
  delete device;
}

TEST_F(AlsaDevice, PlayerPlaysTheDecodedMusicAndTheClockStopsAtTheEnd) {
  useFileOutput();
  const std::vector<uint8_t> ogg = encodeOggVorbis(2, makeTestTone(2, 20000));
  MusicPlayer player;  // the platform's device
  ASSERT_TRUE(player.loadFromMemory(ogg.data(), ogg.size()));
  const uint32_t total = static_cast<uint32_t>(player.totalFrames());
  ASSERT_EQ(total, 20000u);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(player.position(), 0u) << "paused until resume";

  player.resume();
  std::vector<uint32_t> positions{player.position()};
  for (auto until = Clock::now() + std::chrono::seconds(5); positions.back() < total && Clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    positions.push_back(player.position());
  }
  ASSERT_EQ(positions.back(), total);
  for (size_t i = 1; i < positions.size(); ++i) ASSERT_GE(positions[i], positions[i - 1]);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(player.position(), total) << "drained: the clock stays at the end";

  EXPECT_TRUE(player.stop());
  EXPECT_TRUE(playedAfterSilence(player.samples(), size_t{total} * 2));
}

TEST_F(AlsaDevice, SeekWhilePausedPlaysFromTheTargetOnly) {
  useFileOutput();
  const std::vector<uint8_t> ogg = encodeOggVorbis(2, makeTestTone(2, 30000));
  MusicPlayer player;
  ASSERT_TRUE(player.loadFromMemory(ogg.data(), ogg.size()));
  player.seek(12000);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(player.position(), 12000u) << "still paused after the seek";
  player.resume();
  for (auto until = Clock::now() + std::chrono::seconds(5); player.position() < 30000 && Clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(player.position(), 30000u);
  EXPECT_TRUE(player.stop());
  // The file plugin records whatever is handed to ALSA: nothing reaches it
  // while paused, so the primed buffers that the seek dropped never do.
  EXPECT_TRUE(playedAfterSilence(player.samples() + 12000 * 2, size_t{18000} * 2));
}

TEST_F(AlsaDevice, NoDeviceMeansASilentShowAfterAWarning) {
  useConfig("{ type hw card 99 }");
  MusicDevice* device = platformCreateMusicDevice();
  EXPECT_FALSE(device->open(2, 44100));
  // ALSA's reason follows (here "Invalid argument": there is no card 99).
  const std::string prefix = "ALSA cannot open the sound device \"default\": ";
  const std::string error = device->openError();
  EXPECT_EQ(error.substr(0, prefix.size()), prefix);
  EXPECT_GT(error.size(), prefix.size());
  delete device;

  // The show's own start: the warning names the device error, and the
  // clock runs without sound.
  const std::vector<uint8_t> ogg = encodeOggVorbis(1, makeTestTone(1, 44100));
  ASSERT_TRUE(musicPlayer.loadFromMemory(ogg.data(), ogg.size()));
  ::testing::internal::CaptureStderr();
  startShowClock();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "luminal: warning: no sound, the show plays silently: " + error + "\n");
  uint32_t first = musicPlayer.position();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_GT(musicPlayer.position(), first + 1000);
  stopShowClock();
}

}  // namespace
