// The music device that stands in when the platform's output cannot be
// opened: it plays nothing and counts the frames written to it as heard in
// real time on the monotonic clock, so the show runs silently at the same
// samples-per-beat conversion, with pause, seek and the buffer ring working
// as with sound.
#pragma once
#include <cstdint>
#include <mutex>

#include "audio/music_ring.h"
#include "seam/music_device.h"

class SilentMusicDevice final : public MusicDevice {
 public:
  bool open(int32_t channels, uint32_t rate) override;
  void write(int32_t slot, const int16_t* samples, uint32_t frames) override;
  void pause() override;
  void restart() override;
  uint32_t position() override;
  bool clockReport(MusicClockReport* report) override;
  int64_t monotonicNanoseconds() override;
  MusicDeviceEvents wait(uint32_t milliseconds) override;
  void flush() override;
  void close() override;

 private:
  // The rest need mutex_ held.
  uint64_t heardAt(int64_t nowNs) const;

  std::mutex mutex_;
  uint32_t rate_ = 44100;
  bool running_ = false;
  bool closed_ = false;
  uint64_t heardAtStart_ = 0;  // frames heard when the clock last started
  int64_t startNs_ = 0;
  uint64_t written_ = 0;
  // Ends (stream positions) of the buffers not yet reported done, oldest first.
  uint64_t ends_[MUSIC_BUFFER_COUNT] = {};
  int32_t head_ = 0;
  int32_t count_ = 0;
};
