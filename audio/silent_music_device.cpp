// The silent stand-in device (see silent_music_device.h).
#include "audio/silent_music_device.h"

#include <chrono>
#include <thread>

#include "audio/sample_clock.h"

bool SilentMusicDevice::open(int32_t, uint32_t rate) {
  std::lock_guard<std::mutex> lock(mutex_);
  rate_ = rate;
  return true;
}

void SilentMusicDevice::write(int32_t, const int16_t*, uint32_t frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A full ring or an empty buffer is dropped uncounted, so written_ grows only with a queued end.
  if (count_ == MUSIC_BUFFER_COUNT || frames == 0) return;
  written_ += frames;
  // With head_ 6 and two buffers pending, the new end goes to entry (6 + 2) % 8 = 0.
  ends_[(head_ + count_) % MUSIC_BUFFER_COUNT] = written_;
  ++count_;
}

// Takes no lock itself, as its callers already hold the non-recursive mutex_. At 44100, 10 ms
// after startNs_ adds 441 frames, capped at written_.
uint64_t SilentMusicDevice::heardAt(int64_t nowNs) const {
  return extrapolateHeard(MusicClockReport{heardAtStart_, written_, startNs_, running_}, nowNs, rate_);
}

void SilentMusicDevice::pause() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Must precede clearing running_: a stopped clock yields just the old heardAtStart_.
  heardAtStart_ = heardAt(monotonicNanoseconds());
  running_ = false;
}

void SilentMusicDevice::restart() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Moving startNs_ while running would lose the frames heard since it.
  if (running_) return;
  startNs_ = monotonicNanoseconds();
  running_ = true;
}

uint32_t SilentMusicDevice::position() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The low 32 bits only: wraps after 2^32 frames, about 27 hours at 44100.
  return static_cast<uint32_t>(heardAt(monotonicNanoseconds()));
}

bool SilentMusicDevice::clockReport(MusicClockReport* report) {
  std::lock_guard<std::mutex> lock(mutex_);
  *report = MusicClockReport{heardAtStart_, written_, startNs_, running_};
  return true;
}

int64_t SilentMusicDevice::monotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

MusicDeviceEvents SilentMusicDevice::wait(uint32_t milliseconds) {
  // Sleeps before locking, so other threads can use the device meanwhile.
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  std::lock_guard<std::mutex> lock(mutex_);
  MusicDeviceEvents events{0, closed_};
  uint64_t heard = heardAt(monotonicNanoseconds());
  // Once the written frames have all been heard the clock stands there, as
  // a starved device does; restarting on the next write keeps it sample-true.
  if (running_ && heard == written_ && heard > heardAtStart_) {
    heardAtStart_ = heard;
    startNs_ = monotonicNanoseconds();
  }
  // Ends ascend, so the first unheard one stops the loop: ends 2048 and 4096 with 3000 heard
  // report one buffer.
  while (count_ > 0 && ends_[head_] <= heard) {
    head_ = (head_ + 1) % MUSIC_BUFFER_COUNT;
    --count_;
    ++events.buffersDone;
  }
  return events;
}

void SilentMusicDevice::flush() {
  std::lock_guard<std::mutex> lock(mutex_);
  // running_ is kept, so a playing clock counts on from 0 at once.
  written_ = 0;
  heardAtStart_ = 0;
  startNs_ = monotonicNanoseconds();
  head_ = 0;
  count_ = 0;
}

void SilentMusicDevice::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = false;
  closed_ = true;
}
