// A music device for tests: it records what the ring writes, plays nothing,
// and reports buffers done only when the test says so. A flush forgets the
// recorded writes and the position, as a device forgets its queue. Thread-safe, since
// the player's worker drives it while the test thread inspects it.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "seam/music_device.h"

struct RecordedWrite {
  int32_t slot;
  const int16_t* samples;
  uint32_t frames;
};

class FakeMusicDevice final : public MusicDevice {
 public:
  explicit FakeMusicDevice(bool opens = true) : opens_(opens) {}

  bool open(int32_t channels, uint32_t rate) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++opens;
    openedChannels = channels;
    openedRate = rate;
    return opens_;
  }
  void write(int32_t slot, const int16_t* samples, uint32_t frames) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pauses == 0 && restarts == 0) ++writesWhilePlaying;
    writes_.push_back(RecordedWrite{slot, samples, frames});
  }
  void pause() override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++pauses;
    writesBeforePause = writes_.size();
  }
  void restart() override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++restarts;
  }
  uint32_t position() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return position_;
  }
  // Measurements only once the test has given one (setReport); the time is
  // the test's (setNow).
  bool clockReport(MusicClockReport* report) override {
    std::lock_guard<std::mutex> lock(mutex_);
    *report = report_;
    return reports_;
  }
  int64_t monotonicNanoseconds() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return nowNs_;
  }
  MusicDeviceEvents wait(uint32_t) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard<std::mutex> lock(mutex_);
    MusicDeviceEvents events{pendingDone_, closed_};
    pendingDone_ = 0;
    ++waits;
    return events;
  }
  void flush() override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++flushes;
    position_ = 0;
    report_ = MusicClockReport{0, 0, nowNs_, false};
    pendingDone_ = 0;
    writes_.clear();
  }
  void close() override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++closes;
    closed_ = true;
  }

  // Test side.
  void finishBuffers(int32_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    pendingDone_ += count;
  }
  void setPosition(uint32_t frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    position_ = frames;
  }
  void setReport(const MusicClockReport& report) {
    std::lock_guard<std::mutex> lock(mutex_);
    report_ = report;
    reports_ = true;
  }
  void setNow(int64_t nanoseconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    nowNs_ = nanoseconds;
  }
  std::vector<RecordedWrite> writes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return writes_;
  }
  std::atomic<int32_t> opens{0}, pauses{0}, restarts{0}, closes{0}, waits{0}, flushes{0};
  std::atomic<int32_t> openedChannels{0};
  std::atomic<uint32_t> openedRate{0};
  std::atomic<size_t> writesBeforePause{0};
  std::atomic<int32_t> writesWhilePlaying{0};  // writes before the first pause or restart

 private:
  std::mutex mutex_;
  bool opens_;
  std::vector<RecordedWrite> writes_;
  int32_t pendingDone_ = 0;
  uint32_t position_ = 0;
  bool closed_ = false;
  bool reports_ = false;
  MusicClockReport report_ = {0, 0, 0, false};
  int64_t nowNs_ = 0;
};
