// The soundtrack and the show's only clock. load() decodes the whole file
// into memory and starts the worker thread, which opens the output device,
// queues the first eight buffers and pauses; resume() starts playback once
// loading is done; position() is the device's count of played frames, from
// which the main loop takes demo time; stop() closes the device and waits
// (bounded) for the worker.
//
// Seeking (for the studio): seek(frame) has the worker drop what the device
// holds, refill the ring from `frame` and restart the device's count there,
// so position() is `frame` at once and follows the device again from then
// on, playing or paused. setMuted(true) has the ring queue silence of the
// same lengths: the clock runs on exactly as with sound.
//
// Manual clock: setManualClockSamples(n) makes position() return n from then
// on, whether or not anything was loaded or is playing. Tests and tools that
// render a chosen moment (e.g. beat b: n = b x SAMPLES_PER_BEAT) use it in
// place of the device; nothing in the show calls it.
//
// Without a file or with one that cannot be played as it is (not Ogg
// Vorbis, damaged, not 44100 Hz, more than two channels, no audio, less than
// the caller needs) load() fails and says why (loadFailure()); position()
// then stays 0. Chained Ogg streams play one after the other. Without an output
// device the player plays silently on the monotonic clock (a stand-in
// device) and says why (deviceFailure()).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "audio/music_ring.h"
#include "audio/sample_clock.h"

class MusicDevice;
struct DecodedMusic;

class MusicPlayer {
 public:
  // `device` (not owned) is what the player drives; null means the
  // platform's output device, created by the first successful load.
  constexpr explicit MusicPlayer(MusicDevice* device = nullptr) : device_(device) {}
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  // Reads and decodes the whole file, then starts the worker. False when the
  // file cannot be read or played as it is (then no worker exists), or when
  // a piece is already loaded. Playable means: one Ogg Vorbis stream or a
  // chain of them alike in format, 44100 Hz, mono or stereo, at least one
  // frame, and at least `framesNeeded` frames that decode without damage.
  bool load(const char* fileName, uint32_t framesNeeded = 0);
  // Why the last load failed, in a few words ("no such file", "6 channels;
  // the show plays mono or stereo"); null after a successful load.
  const char* loadFailure() const { return loadFailure_; }
  // After resume(): null, or the device error that made the player fall
  // back to silence.
  const char* deviceFailure() const;
  // The same for a file's bytes already in memory; the bytes are not kept.
  bool loadFromMemory(const uint8_t* data, size_t size, uint32_t framesNeeded = 0);
  // Starts playback. Waits first (bounded) until the worker has primed and
  // paused the device; without a device it does nothing.
  void resume();
  // Holds playback (the clock stands still) until the next resume().
  void pause();
  // Plays on from `frame` (clamped to the piece's end), playing or paused.
  void seek(uint32_t frame);
  // Silence in place of the music in every buffer queued from now on (what
  // the device already holds, at most eight buffers, still plays: replacing
  // it would restart the device's stream); the clock is unaffected.
  void setMuted(bool muted);
  // Frames heard (the manual clock's value when that is set): the device's
  // latest measurement run on with the monotonic clock, never past what
  // was written, never backwards (between seeks). Called from one thread.
  uint32_t position();
  // Asks the worker to close the device and waits for it at most 10 000 ms,
  // looking every 8 ms. True unless the wait timed out; true at once when
  // there is no worker.
  bool stop();
  void setManualClockSamples(uint32_t samples);
  // Whether the worker has opened and primed a device that still runs (the
  // studio follows the music only then).
  bool deviceReady() const { return workerState_.load() == Primed; }
  // Times the device ran dry while playing (0 without a device).
  uint32_t underruns();

  // The decoded music (null / 0 before a successful load).
  const int16_t* samples() const { return ring_.samples; }
  int32_t channels() const { return ring_.channels; }
  int32_t totalFrames() const { return ring_.totalFrames; }

 private:
  enum WorkerState : int32_t { NoWorker, Starting, Primed, Ended };

  static void workerMain(void* player);
  void runWorker();
  // Worker side of seek() and setMuted().
  void handleSeek(MusicDevice& device);
  bool waitForWorker(WorkerState leaving, uint32_t boundMilliseconds);

  bool fail(const char* why);
  // Says how much audio the file holds (and how much is sound) against the
  // need, and releases the samples.
  bool refuseLength(const DecodedMusic& music, uint32_t framesNeeded);

  MusicDevice* device_ = nullptr;
  const char* loadFailure_ = nullptr;
  char loadFailureText_[192] = {};
  char deviceFailure_[160] = {};  // written by the worker before it sets Primed
  MusicRing ring_;
  std::atomic<int32_t> workerState_{NoWorker};
  std::atomic<uint8_t> stopRequested_{0};
  std::atomic<bool> manualClock_{false};
  std::atomic<uint32_t> manualSamples_{0};
  // Seeks: requested (main thread) and handled (worker) counts, the target
  // of the latest request, and the frame the device's count starts from.
  std::atomic<uint32_t> seeksRequested_{0};
  std::atomic<uint32_t> seeksHandled_{0};
  std::atomic<uint32_t> seekTarget_{0};
  std::atomic<uint32_t> deviceBase_{0};
  std::atomic<bool> muted_{false};
  SampleClock clock_;  // position()'s, on the main thread
};

// The show's player.
extern MusicPlayer musicPlayer;
