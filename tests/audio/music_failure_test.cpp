// Music the show cannot play as it is: each kind of bad file is refused at
// load with its cause, and the show's start-up ends at once with one line
// naming the file and the cause, exit code 1. And no sound device: the
// player falls back to a silent device that keeps time on the monotonic
// clock, with seek and pause, and names the device error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/run_demo.h"
#include "audio/music_player.h"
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
