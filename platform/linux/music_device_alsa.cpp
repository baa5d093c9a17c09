// The music output on Linux: ALSA's "default" PCM (PipeWire or PulseAudio on
// a desktop), signed 16-bit interleaved at 44100 Hz, periods of 2048 frames
// and a buffer of eight periods; and the worker thread that feeds it.
//
// ALSA has no "buffer done" message, so the device keeps the queue of
// written buffers itself and reports a buffer done once the heard count has
// passed its end. The heard count is the frames written minus snd_pcm_delay,
// so it counts what has actually been played and the picture follows the
// sound, not the buffer. The PCM never starts by itself (its start threshold
// lies beyond any buffer): the buffers queued before restart() wait.
//
// Only the worker calls into ALSA for playback. The plugins are not safe to
// share: PulseAudio's delay blocks until the server's next timing update
// (up to 100 ms) and loses track when two threads ask at once. So the worker
// measures the heard count every 2 ms and publishes it; position() on the
// main thread reads the published count and never waits. restart() is the
// one call the main thread makes into ALSA, under the same lock.
#include <alsa/asoundlib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "audio/music_ring.h"
#include "platform/music_device.h"

namespace {

constexpr snd_pcm_uframes_t PERIOD_FRAMES = MUSIC_BUFFER_FRAMES;
constexpr snd_pcm_uframes_t PERIODS = MUSIC_BUFFER_COUNT;
// Written buffers not yet played: the ring holds at most eight.
constexpr int32_t MAX_QUEUED = 2 * MUSIC_BUFFER_COUNT;
// How often the worker measures the heard count: the clock's resolution.
constexpr uint32_t MEASURE_MS = 2;

// The show has no log: ALSA's own messages (no card, no server) stay quiet.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

class AlsaMusicDevice final : public MusicDevice {
 public:
  bool open(int32_t channels, uint32_t rate) override;
  void write(int32_t slot, const int16_t* samples, uint32_t frames) override;
  void pause() override;
  void restart() override;
  uint32_t position() override { return static_cast<uint32_t>(heard_.load()); }
  MusicDeviceEvents wait(uint32_t milliseconds) override;
  void flush() override;
  void close() override;

 private:
  struct Queued {
    const int16_t* samples;
    uint64_t first;  // stream position of its first frame
    uint32_t frames;
  };

  bool configure(int32_t channels, uint32_t rate);
  // The rest need mutex_ held.
  void pump();
  void measure();
  int32_t collectDone();

  std::mutex mutex_;
  snd_pcm_t* pcm_ = nullptr;
  int32_t channels_ = 0;
  bool started_ = false;  // restart() has been called
  bool paused_ = false;   // pause() since the last restart()
  bool closed_ = false;
  uint64_t written_ = 0;  // frames handed to ALSA
  std::atomic<uint64_t> heard_{0};
  // Buffers written and not yet reported done, oldest first.
  Queued queue_[MAX_QUEUED] = {};
  int32_t head_ = 0;
  int32_t count_ = 0;
  uint64_t queuedEnd_ = 0;  // stream position after the last queued frame
};

bool AlsaMusicDevice::configure(int32_t channels, uint32_t rate) {
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  snd_pcm_uframes_t period = PERIOD_FRAMES;
  snd_pcm_uframes_t buffer = PERIOD_FRAMES * PERIODS;
  if (snd_pcm_hw_params_any(pcm_, hw) < 0) return false;
  if (snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0) return false;
  if (snd_pcm_hw_params_set_format(pcm_, hw, SND_PCM_FORMAT_S16) < 0) return false;
  if (snd_pcm_hw_params_set_channels(pcm_, hw, static_cast<unsigned>(channels)) < 0) return false;
  // Exactly 44100 Hz, resampled by ALSA if need be: the beat grid assumes it.
  snd_pcm_hw_params_set_rate_resample(pcm_, hw, 1);
  if (snd_pcm_hw_params_set_rate(pcm_, hw, rate, 0) < 0) return false;
  snd_pcm_hw_params_set_period_size_near(pcm_, hw, &period, nullptr);
  snd_pcm_hw_params_set_buffer_size_near(pcm_, hw, &buffer);
  if (snd_pcm_hw_params(pcm_, hw) < 0) return false;

  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  snd_pcm_uframes_t boundary = 0;
  if (snd_pcm_sw_params_current(pcm_, sw) < 0) return false;
  snd_pcm_sw_params_get_boundary(sw, &boundary);
  if (snd_pcm_sw_params_set_start_threshold(pcm_, sw, boundary) < 0) return false;
  snd_pcm_sw_params_set_avail_min(pcm_, sw, PERIOD_FRAMES);
  return snd_pcm_sw_params(pcm_, sw) >= 0;
}

bool AlsaMusicDevice::open(int32_t channels, uint32_t rate) {
  std::lock_guard<std::mutex> lock(mutex_);
  snd_lib_error_set_handler(quietAlsa);
  // Non-blocking: frames that do not fit wait in our queue, so the worker
  // never blocks on a full buffer and always sees the stop request.
  if (snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    pcm_ = nullptr;
    return false;
  }
  if (!configure(channels, rate)) {
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
    return false;
  }
  channels_ = channels;
  return true;
}

void AlsaMusicDevice::write(int32_t, const int16_t* samples, uint32_t frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!pcm_ || count_ == MAX_QUEUED || frames == 0) return;
  queue_[(head_ + count_) % MAX_QUEUED] = Queued{samples, queuedEnd_, frames};
  ++count_;
  queuedEnd_ += frames;
  pump();
}

// Hands ALSA as many queued frames as it takes now.
void AlsaMusicDevice::pump() {
  for (int32_t i = 0; i < count_;) {
    const Queued& q = queue_[(head_ + i) % MAX_QUEUED];
    if (written_ >= q.first + q.frames) {
      ++i;
      continue;
    }
    uint64_t offset = written_ - q.first;
    snd_pcm_sframes_t n = snd_pcm_writei(pcm_, q.samples + offset * channels_, q.frames - offset);
    if (n == -EAGAIN) break;
    if (n == -EPIPE || n == -ESTRPIPE) {
      // Starved: everything written has played. Prepare and go on.
      if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) break;
      continue;
    }
    if (n <= 0) break;
    written_ += static_cast<uint64_t>(n);
  }
  // After a starved stretch the PCM is prepared again; once playing, keep it so.
  if (started_ && !paused_ && snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED) {
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm_, &delay) == 0 && delay > 0) snd_pcm_start(pcm_);
  }
}

// Publishes the heard count: 0 before playback starts, the frames written
// once the PCM has run dry, never less than before.
void AlsaMusicDevice::measure() {
  if (!started_) return;
  uint64_t last = heard_.load();
  uint64_t now = last;
  snd_pcm_sframes_t delay = 0;
  if (snd_pcm_state(pcm_) == SND_PCM_STATE_XRUN) {
    now = written_;
  } else if (snd_pcm_delay(pcm_, &delay) == 0) {
    if (delay < 0) delay = 0;
    now = static_cast<uint64_t>(delay) < written_ ? written_ - static_cast<uint64_t>(delay) : 0;
  }
  if (now > last) heard_.store(now);
}

int32_t AlsaMusicDevice::collectDone() {
  int32_t done = 0;
  uint64_t heard = heard_.load();
  while (count_ > 0) {
    const Queued& q = queue_[head_];
    if (q.first + q.frames > heard) break;
    head_ = (head_ + 1) % MAX_QUEUED;
    --count_;
    ++done;
  }
  return done;
}

void AlsaMusicDevice::pause() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Before the first restart() the start threshold already holds the PCM.
  paused_ = true;
  if (pcm_ && snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING) snd_pcm_pause(pcm_, 1);
}

void AlsaMusicDevice::restart() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!pcm_) return;
  started_ = true;
  paused_ = false;
  snd_pcm_state_t state = snd_pcm_state(pcm_);
  if (state == SND_PCM_STATE_PAUSED) {
    snd_pcm_pause(pcm_, 0);
  } else if (state == SND_PCM_STATE_PREPARED && written_ > 0) {
    snd_pcm_start(pcm_);
  }
}

MusicDeviceEvents AlsaMusicDevice::wait(uint32_t milliseconds) {
  MusicDeviceEvents events{0, false};
  for (uint32_t waited = 0;; waited += MEASURE_MS) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      events.closed = closed_;
      if (closed_) return events;
      pump();
      measure();
      events.buffersDone = collectDone();
    }
    if (events.buffersDone > 0 || waited >= milliseconds) return events;
    std::this_thread::sleep_for(std::chrono::milliseconds(MEASURE_MS));
  }
}

void AlsaMusicDevice::flush() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (pcm_) {
    snd_pcm_drop(pcm_);
    snd_pcm_prepare(pcm_);
  }
  head_ = 0;
  count_ = 0;
  queuedEnd_ = 0;
  written_ = 0;
  heard_.store(0);
}

void AlsaMusicDevice::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (pcm_) {
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
  }
  closed_ = true;
}

}  // namespace

MusicDevice* platformCreateMusicDevice() { return new AlsaMusicDevice; }

bool platformStartMusicThread(void (*body)(void*), void* argument) {
  std::thread(body, argument).detach();
  return true;
}
