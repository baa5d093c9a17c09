// Music the show cannot play as it is: each kind of bad file is refused at
// load with its cause, and the show's start-up ends at once with one line
// naming the file and the cause, exit code 1. And no sound device: the
// player falls back to a silent device that keeps time on the monotonic
// clock, with seek and pause, and names the device error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/run_demo.h"
#include "audio/music_player.h"
#include "core/show_timing.h"
#include "tests/audio/fake_music_device.h"
#include "tests/audio/ogg_encoder.h"

namespace {

using Clock = std::chrono::steady_clock;

class BadMusic : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named by the test, not the process: a threadsafe death test runs the
    // test again in a new process, which must find the same files.
    dir_ = ::testing::TempDir() + "bad_music_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::system(("rm -rf '" + dir_ + "'").c_str());
    mkdir(dir_.c_str(), 0700);
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir_ + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<std::streamsize>(bytes.size()));
    return dir_ + name;
  }
  std::string dir_;
};

TEST_F(BadMusic, EachIsRefusedWithItsCause) {
  const std::vector<uint8_t> good = encodeOggVorbis(2, makeTestTone(2, 4000));
  std::vector<uint8_t> random(4096);
  std::mt19937 generator(7);
  for (uint8_t& b : random) b = static_cast<uint8_t>(generator());
  std::vector<uint8_t> mangled = good;
  for (size_t i = 28; i < 58; ++i) mangled[i] ^= 0x5A;  // the identification header

  mkdir((dir_ + "folder.ogg").c_str(), 0700);
  mkfifo((dir_ + "pipe.ogg").c_str(), 0600);
  symlink("loop.ogg", (dir_ + "loop.ogg").c_str());
  struct Case {
    const char* what;
    std::string path;
    const char* cause;
  } cases[] = {
      {"missing", dir_ + "missing.ogg", "no such file"},
      {"inside a file", write("file", good) + "/music.ogg", "no such file"},
      {"a folder", dir_ + "folder.ogg", "a folder, not a file"},
      {"a pipe (would block the reader)", dir_ + "pipe.ogg", "not a regular file"},
      {"unreadable", dir_ + "loop.ogg", "unreadable: Too many levels of symbolic links"},
      {"empty", write("empty.ogg", {}), "empty"},
      {"one byte", write("one.ogg", {'O'}), "not an Ogg Vorbis file, or its headers are damaged"},
      {"random bytes", write("random.ogg", random), "not an Ogg Vorbis file, or its headers are damaged"},
      {"mangled header", write("mangled.ogg", mangled), "not an Ogg Vorbis file, or its headers are damaged"},
      {"22050 Hz", write("22k.ogg", encodeOggVorbis(1, makeTestTone(1, 4000), 0.4f, 22050)),
       "sampled at 22050 Hz; the show plays 44100 Hz"},
      {"48000 Hz", write("48k.ogg", encodeOggVorbis(2, makeTestTone(2, 4000), 0.4f, 48000)),
       "sampled at 48000 Hz; the show plays 44100 Hz"},
      {"3 channels", write("3ch.ogg", encodeOggVorbis(3, makeTestTone(3, 4000))),
       "3 channels; the show plays mono or stereo"},
      {"6 channels", write("6ch.ogg", encodeOggVorbis(6, makeTestTone(6, 4000))),
       "6 channels; the show plays mono or stereo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMusicDevice device;
    MusicPlayer player(&device);
    EXPECT_FALSE(player.load(c.path.c_str()));
    ASSERT_NE(player.loadFailure(), nullptr);
    EXPECT_STREQ(player.loadFailure(), c.cause);
    EXPECT_EQ(player.samples(), nullptr);
    EXPECT_EQ(device.opens.load(), 0) << "no worker, no device";
    EXPECT_TRUE(player.stop());
  }
  // And the good file loads, with no failure left over.
  FakeMusicDevice device;
  MusicPlayer player(&device);
  EXPECT_TRUE(player.load(write("good.ogg", good).c_str()));
  EXPECT_EQ(player.loadFailure(), nullptr);
  EXPECT_TRUE(player.stop());
}

TEST_F(BadMusic, TheStartUpEndsAtOnceWithTheFileAndTheCause) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  const std::string folder = dir_ + "music.ogg";
  mkdir(folder.c_str(), 0700);
  EXPECT_EXIT(
      {
        FakeMusicDevice device;
        MusicPlayer player(&device);
        loadShowMusic(player, folder.c_str());
      },
      ::testing::ExitedWithCode(1), "^luminal: cannot play the music " + folder + ": a folder, not a file\n$");
  const std::string sixChannels = write("six.ogg", encodeOggVorbis(6, makeTestTone(6, 2000)));
  EXPECT_EXIT(
      {
        FakeMusicDevice device;
        MusicPlayer player(&device);
        loadShowMusic(player, sixChannels.c_str());
      },
      ::testing::ExitedWithCode(1),
      "^luminal: cannot play the music " + sixChannels + ": 6 channels; the show plays mono or stereo\n$");
}

// The whole audio is checked at load against what the caller needs: no
// audio at all, less than the need, or damage before the need is refused
// with how much the file holds; damage past the need is never heard and
// plays; chained streams play one after the other.
TEST_F(BadMusic, TooLittleOrDamagedAudioIsRefusedWithHowMuchItHolds) {
  // The need: 4 beats, 104793 frames (2.4 s).
  const uint32_t need = static_cast<uint32_t>(std::ceil(4.0 * SAMPLES_PER_BEAT));
  const std::vector<uint8_t> long_ = encodeOggVorbis(2, makeTestTone(2, 441000));  // 10 s
  const std::vector<uint8_t> short_ = encodeOggVorbis(2, makeTestTone(2, 88200));  // 2 s
  auto garbageAt = [](std::vector<uint8_t> bytes, double share) {
    const size_t at = static_cast<size_t>(static_cast<double>(bytes.size()) * share);
    for (size_t i = at; i < at + 4096; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
  };
  std::vector<uint8_t> chain = short_;
  chain.insert(chain.end(), short_.begin(), short_.end());
  const std::string needs = "; the show needs 2\\.4 s \\(up to beat 4\\)";
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* cause;  // a regular expression; null: it loads
  } cases[] = {
      {"no frames", encodeOggVorbis(2, {}), "it holds no audio"},
      {"shorter than the need", short_, "it holds 2\\.0 s of audio"},
      // The headers take the first 4.6 kB of the 35 kB: 30% of the file is
      // about 1.9 s of the audio.
      {"cut at 30%", std::vector<uint8_t>(long_.begin(), long_.begin() + long_.size() * 3 / 10),
       "it holds [0-2]\\.[0-9] s of audio"},
      {"cut inside the headers", std::vector<uint8_t>(long_.begin(), long_.begin() + long_.size() / 500),
       "not an Ogg Vorbis file, or its headers are damaged"},
      {"garbage at 30%", garbageAt(long_, 0.3), "its audio data is damaged after [0-2]\\.[0-9] s of its 10\\.0 s"},
      {"garbage at 80% (past the need)", garbageAt(long_, 0.8), nullptr},
      {"two chained streams of 2 s", chain, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMusicDevice device;
    MusicPlayer player(&device);
    const bool loaded = player.loadFromMemory(c.bytes.data(), c.bytes.size(), need);
    if (!c.cause) {
      EXPECT_TRUE(loaded) << player.loadFailure();
      EXPECT_GE(player.totalFrames(), static_cast<int32_t>(need));
      EXPECT_TRUE(player.stop());
      continue;
    }
    ASSERT_FALSE(loaded);
    const bool noNeed = std::string(c.cause).rfind("not an", 0) == 0;
    EXPECT_TRUE(std::regex_match(player.loadFailure(), std::regex(std::string(c.cause) + (noNeed ? "" : needs))))
        << player.loadFailure();
    EXPECT_EQ(player.samples(), nullptr);
    EXPECT_EQ(device.opens.load(), 0) << "no worker, no device";
  }
  // The chain plays both streams: 4 s.
  FakeMusicDevice device;
  MusicPlayer player(&device);
  ASSERT_TRUE(player.loadFromMemory(chain.data(), chain.size()));
  EXPECT_EQ(player.totalFrames(), 2 * 88200);
  EXPECT_TRUE(player.stop());
}

// The show's own need comes from its project data: music that ends before
// the end scene's start (beat 198) ends the start-up at once.
TEST_F(BadMusic, TheStartUpRefusesMusicThatEndsBeforeTheEndScene) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EQ(framesToEndScene(), static_cast<uint32_t>(std::ceil(198.0 * SAMPLES_PER_BEAT)));
  const std::string path = write("short.ogg", encodeOggVorbis(2, makeTestTone(2, 88200)));
  EXPECT_EXIT(
      {
        FakeMusicDevice device;
        MusicPlayer player(&device);
        loadShowMusic(player, path.c_str());
      },
      ::testing::ExitedWithCode(1),
      "^luminal: cannot play the music " + path +
          ": it holds 2\\.0 s of audio; the show needs 117\\.6 s \\(up to beat 198\\)\n$");
}

// A device that cannot be opened and says why.
class FailingDevice final : public MusicDevice {
 public:
  bool open(int32_t, uint32_t) override { return false; }
  const char* openError() override { return "the test's device is unplugged"; }
  void write(int32_t, const int16_t*, uint32_t) override { ADD_FAILURE() << "written after a failed open"; }
  void pause() override {}
  void restart() override {}
  uint32_t position() override { return 0; }
  MusicDeviceEvents wait(uint32_t) override { return {0, false}; }
  void flush() override {}
  void close() override {}
};

TEST(NoSoundDevice, TheShowPlaysSilentlyOnTheMonotonicClock) {
  const std::vector<uint8_t> ogg = encodeOggVorbis(2, makeTestTone(2, 441000));  // 10 s
  FailingDevice device;
  MusicPlayer player(&device);
  ASSERT_TRUE(player.loadFromMemory(ogg.data(), ogg.size()));
  player.resume();
  ASSERT_NE(player.deviceFailure(), nullptr);
  EXPECT_STREQ(player.deviceFailure(), "the test's device is unplugged");

  // The clock runs at 44100 frames per second of monotonic time: between two
  // readings it advances by the time that passed between them, give or take
  // the reading itself.
  Clock::time_point firstAt = Clock::now();
  uint32_t first = player.position();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  uint32_t second = player.position();
  double elapsed = std::chrono::duration<double>(Clock::now() - firstAt).count();
  EXPECT_GT(second, first + 4000u);
  EXPECT_LE(second, first + static_cast<uint32_t>(elapsed * 44100) + 100);

  // Pause holds it; a seek moves it; resume goes on from there.
  player.pause();
  uint32_t held = player.position();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(player.position(), held);
  player.seek(300000);
  EXPECT_EQ(player.position(), 300000u);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(player.position(), 300000u) << "paused after the seek";
  player.resume();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_GT(player.position(), 300000u + 800u);
  EXPECT_TRUE(player.stop());
}

TEST(NoSoundDevice, ThePlayedEndIsTheMusicsEnd) {
  const std::vector<uint8_t> ogg = encodeOggVorbis(1, makeTestTone(1, 6000));  // 0.14 s
  FailingDevice device;
  MusicPlayer player(&device);
  ASSERT_TRUE(player.loadFromMemory(ogg.data(), ogg.size()));
  player.resume();
  for (auto until = Clock::now() + std::chrono::seconds(3); player.position() < 6000 && Clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(player.position(), 6000u);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(player.position(), 6000u) << "the clock stands at the end, as a device that ran dry";
  EXPECT_TRUE(player.stop());
}

}  // namespace
