// The seam between the music player and the platform's audio output: a
// device that plays interleaved signed 16-bit buffers in the order they were
// written and counts the frames it has played, and the worker thread that
// feeds it. One implementation per platform: waveOut (platform/win32) and
// ALSA (platform/linux). The buffer ring that drives a device is
// platform-neutral (audio/music_ring.h), so tests drive it with a fake.
#pragma once
#include <cstdint>

// What a device last measured of its playback, for a clock that runs on
// between measurements (audio/sample_clock.h).
struct MusicClockReport {
  uint64_t heard;    // frames heard when the measurement was taken
  uint64_t written;  // frames handed to the output by then: heard never passes it
  int64_t atNs;      // when, on the device's monotonic clock
  bool running;      // the count advances in real time from atNs on
};

struct MusicDeviceEvents {
  int32_t buffersDone;  // buffers that finished playing since the last wait
  bool closed;          // the device has closed (after close())
};

// Calls come from the worker thread, except pause(), restart() and
// position(), which the main thread makes once the worker has opened and
// primed the device.
class MusicDevice {
 public:
  virtual ~MusicDevice() = default;
  // Opens the output for `channels` channels at `rate` frames per second.
  // False when there is no device; nothing else is called then.
  virtual bool open(int32_t channels, uint32_t rate) = 0;
  // After a failed open(): what failed, in one line naming the device.
  virtual const char* openError() { return "the sound device cannot be opened"; }
  // Queues `frames` frames at `samples` (the memory stays valid and unchanged
  // until the buffer is reported done). `slot` (0 to 7) names the buffer of
  // the ring being written; a slot is rewritten only after it is done.
  virtual void write(int32_t slot, const int16_t* samples, uint32_t frames) = 0;
  // Holds playback; queued buffers wait.
  virtual void pause() = 0;
  // Starts (or continues) playback of the queued buffers.
  virtual void restart() = 0;
  // Frames played so far: 0 until playback starts, never decreasing while
  // the device is open (until a flush), and the total written once
  // everything has played.
  virtual uint32_t position() = 0;
  // The latest measurement of the played count, and the clock it is timed
  // on (ALSA's and waveOut's devices measure). False (the default) for a
  // device whose position() is the clock as it stands.
  virtual bool clockReport(MusicClockReport*) { return false; }
  virtual int64_t monotonicNanoseconds() { return 0; }
  // Times the output ran dry while playing and was restarted.
  virtual uint32_t underruns() { return 0; }
  // Drops every queued buffer unplayed (none of them is reported done) and
  // restarts the played count at 0; the device stays paused or playing as it
  // was, and the next write() starts again at slot 0.
  virtual void flush() = 0;
  // Waits at most `milliseconds` for a buffer to finish or the device to
  // close, and reports what happened.
  virtual MusicDeviceEvents wait(uint32_t milliseconds) = 0;
  // Stops playback, returns every queued buffer and closes the device; the
  // next wait() reports `closed`.
  virtual void close() = 0;
};

// The platform's output device (not yet opened). Never null.
MusicDevice* platformCreateMusicDevice();

// Runs body(argument) on a new thread, detached: the caller learns of its end
// through its own state. False when no thread could be started.
bool platformStartMusicThread(void (*body)(void*), void* argument);
