// The music output on Linux: ALSA's "default" PCM (PipeWire or PulseAudio on
// a desktop), signed 16-bit interleaved at 44100 Hz, periods of 2048 frames
// and a buffer that holds the lead-in and the whole ring; and the worker
// thread that feeds it, asked to run with real-time scheduling (or at least
// a raised priority).
//
// Every fresh stream (the first start, and after a seek) begins with 0.74 s
// of silence: PulseAudio's first latency figures are too low by what its
// server takes to start, and are corrected within that time. The music's
// first frame is heard after the lead-in; the clock stands at its start
// until then, and runs without a jump after.
//
// ALSA has no "buffer done" message, so the device keeps the queue of
// written buffers itself and reports a buffer done once the heard count has
// passed its end. The heard count is the frames handed to ALSA minus the
// PCM's delay, so it counts what has actually been played and the picture
// follows the sound, not the buffer.
//
// Nothing is handed to ALSA while paused, before the first restart() too:
// some plugins (PulseAudio's) play whatever they hold even before the PCM is
// started, so the primed buffers wait in our own queue until restart().
//
// Only the worker calls into ALSA for playback. The plugins are not safe to
// share: PulseAudio's delay can block until the server's next timing update
// and loses track when two threads ask at once. So the worker measures the
// heard count every 2 ms (the delay and the monotonic time it was taken at)
// and publishes the measurement; the main thread's clock (audio/sample_clock.h)
// runs it on with the monotonic clock and never waits on ALSA. restart() and
// pause() are the main thread's calls into ALSA, under the same lock.
#include <alsa/asoundlib.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "audio/music_ring.h"
#include "seam/music_device.h"

namespace {

constexpr snd_pcm_uframes_t PERIOD_FRAMES = MUSIC_BUFFER_FRAMES;
constexpr snd_pcm_uframes_t PERIODS = MUSIC_BUFFER_COUNT;
// Written buffers not yet played: the ring holds at most eight.
constexpr int32_t MAX_QUEUED = 2 * MUSIC_BUFFER_COUNT;
// How often the worker measures the heard count.
constexpr uint32_t MEASURE_MS = 2;
// Silence played ahead of the music after a prepare.
constexpr uint64_t LEAD_IN_FRAMES = 32768;
// ALSA's buffer holds the lead-in and the whole ring at once: a plugin that
// hands out space only as its server asks for more (PulseAudio's) must not
// leave the first music waiting behind the lead-in until the stream ran dry.
constexpr snd_pcm_uframes_t BUFFER_FRAMES = LEAD_IN_FRAMES + 2 * PERIOD_FRAMES * PERIODS;
// The PCM starts once a period is in (PulseAudio takes it as the server's
// prebuffer): nothing reaches ALSA before restart() anyway.
constexpr snd_pcm_uframes_t START_FRAMES = PERIOD_FRAMES;
// How far the consumed count is run on past its last step: a server takes
// data in blocks of its own choosing.
constexpr uint64_t kBoundRunOn = 4 * PERIOD_FRAMES;
// How long the delay must keep within the consumed count after a prepare
// before it is trusted alone (a delay that is still settling exceeds it).
constexpr int64_t TRUST_DELAY_NS = 300000000;
// A delay measurement that took longer than this is not used.
constexpr int64_t MAX_MEASURE_NS = 25000000;

// The show has no log: ALSA's own messages (no card, no server) stay quiet.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

int64_t monotonicNow() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

class AlsaMusicDevice final : public MusicDevice {
 public:
  bool open(int32_t channels, uint32_t rate) override;
  const char* openError() override { return openError_; }
  void write(int32_t slot, const int16_t* samples, uint32_t frames) override;
  void pause() override;
  void restart() override;
  uint32_t position() override { return static_cast<uint32_t>(heard_.load()); }
  bool clockReport(MusicClockReport* report) override {
    std::lock_guard<std::mutex> lock(reportMutex_);
    *report = report_;
    return true;
  }
  int64_t monotonicNanoseconds() override { return monotonicNow(); }
  uint32_t underruns() override { return underruns_.load(); }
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
  void publish(uint64_t heard, int64_t atNs, bool running);
  int32_t collectDone();

  std::mutex mutex_;
  char openError_[160] = {};
  snd_pcm_t* pcm_ = nullptr;
  int32_t channels_ = 0;
  uint32_t rate_ = 44100;
  snd_pcm_uframes_t bufferFrames_ = 0;  // ALSA's buffer, as granted
  bool paused_ = true;  // no restart() since open() or the last pause()
  bool closed_ = false;
  uint64_t written_ = 0;  // frames of music handed to ALSA
  // Silence handed to ALSA ahead of the music since the last prepare: the
  // lead-in, and how much of it has been written.
  uint64_t lead_ = 0;
  uint64_t leadWritten_ = 0;
  // The frames the PCM has consumed (taken from its buffer), and when that
  // count last changed.
  uint64_t consumed_ = 0;
  int64_t consumedAtNs_ = 0;
  // The delay is bounded by the consumed count from a prepare until it has
  // kept within it for TRUST_DELAY_NS: the bound moves in blocks and would
  // make the steady clock jitter by a millisecond.
  bool delayTrusted_ = true;
  int64_t delayBelowBoundSinceNs_ = 0;
  int16_t* silence_ = nullptr;  // one period of zeros
  std::atomic<uint64_t> heard_{0};
  std::atomic<uint32_t> underruns_{0};
  // Buffers written and not yet reported done, oldest first.
  Queued queue_[MAX_QUEUED] = {};
  int32_t head_ = 0;
  int32_t count_ = 0;
  uint64_t queuedEnd_ = 0;  // stream position after the last queued frame

  std::mutex reportMutex_;  // held only to copy report_
  MusicClockReport report_ = {0, 0, 0, false};
};

bool AlsaMusicDevice::configure(int32_t channels, uint32_t rate) {
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  snd_pcm_uframes_t period = PERIOD_FRAMES;
  snd_pcm_uframes_t buffer = BUFFER_FRAMES;
  bufferFrames_ = 0;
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
  if (snd_pcm_hw_params_get_buffer_size(hw, &buffer) < 0) return false;
  bufferFrames_ = buffer;

  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  snd_pcm_uframes_t boundary = 0;
  if (snd_pcm_sw_params_current(pcm_, sw) < 0) return false;
  snd_pcm_sw_params_get_boundary(sw, &boundary);
  if (snd_pcm_sw_params_set_start_threshold(pcm_, sw, START_FRAMES) < 0) return false;
  snd_pcm_sw_params_set_avail_min(pcm_, sw, PERIOD_FRAMES);
  return snd_pcm_sw_params(pcm_, sw) >= 0;
}

bool AlsaMusicDevice::open(int32_t channels, uint32_t rate) {
  std::lock_guard<std::mutex> lock(mutex_);
  snd_lib_error_set_handler(quietAlsa);
  // Non-blocking: frames that do not fit wait in our queue, so the worker
  // never blocks on a full buffer and always sees the stop request.
  int error = snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (error < 0) {
    std::snprintf(openError_, sizeof openError_, "ALSA cannot open the sound device \"default\": %s",
                  snd_strerror(error));
    pcm_ = nullptr;
    return false;
  }
  if (!configure(channels, rate)) {
    std::snprintf(openError_, sizeof openError_,
                  "ALSA's sound device \"default\" does not play 16-bit %d-channel sound at %u Hz", channels, rate);
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
    return false;
  }
  channels_ = channels;
  rate_ = rate;
  silence_ = new int16_t[PERIOD_FRAMES * static_cast<uint32_t>(channels)]();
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

// Hands ALSA as many queued frames as it takes now, and keeps the PCM
// running; nothing while paused.
void AlsaMusicDevice::pump() {
  if (!pcm_ || paused_) return;
  while (leadWritten_ < lead_) {
    uint64_t left = lead_ - leadWritten_;
    snd_pcm_sframes_t n = snd_pcm_writei(pcm_, silence_, left < PERIOD_FRAMES ? left : PERIOD_FRAMES);
    if (n <= 0) break;
    leadWritten_ += static_cast<uint64_t>(n);
  }
  for (int32_t i = 0; leadWritten_ == lead_ && i < count_;) {
    const Queued& q = queue_[(head_ + i) % MAX_QUEUED];
    if (written_ >= q.first + q.frames) {
      ++i;
      continue;
    }
    uint64_t offset = written_ - q.first;
    snd_pcm_sframes_t n = snd_pcm_writei(pcm_, q.samples + offset * channels_, q.frames - offset);
    if (n == -EAGAIN) break;
    if (n == -EPIPE || n == -ESTRPIPE) {
      // Starved while more music was waiting: everything written has
      // played. Prepare and go on from the same stream position.
      underruns_.fetch_add(1);
      if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) break;
      continue;
    }
    if (n <= 0) break;
    written_ += static_cast<uint64_t>(n);
  }
  if (snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED && leadWritten_ + written_ > 0) snd_pcm_start(pcm_);
}

void AlsaMusicDevice::publish(uint64_t heard, int64_t atNs, bool running) {
  if (heard < heard_.load()) heard = heard_.load();  // the buffers-done count never goes back
  heard_.store(heard);
  std::lock_guard<std::mutex> lock(reportMutex_);
  report_ = MusicClockReport{heard, written_, atNs, running};
}

// Measures the heard count: the frames written minus the delay, timed by
// the end of the delay call; all of them once the PCM has run dry. It is
// never more than the PCM has consumed (written minus what its buffer still
// holds), run on between the consumed count's steps: PulseAudio's plugin
// runs its delay down from a fresh stream's start as if its server were
// playing, while the server may not take the data for a second or more (a
// sink waking up), and the clock would start early and then stand still
// until the sound caught up. Once the delay has kept within the consumed
// count for 0.3 s, it (smooth, with the sink's latency in it) is the
// measure alone again. The
// delay comes from snd_pcm_delay, which asks the plugin (a status record's
// delay is stale for plugins such as PulseAudio's). PulseAudio's plugin may
// wait a millisecond or more for its main loop's lock and then reads its
// interpolated latency at once, so the call's end is when the delay held.
// A call that took longer than MAX_MEASURE_NS is left out.
void AlsaMusicDevice::measure() {
  if (!pcm_) return;
  snd_pcm_state_t state = snd_pcm_state(pcm_);
  if (state == SND_PCM_STATE_XRUN) {
    publish(written_, monotonicNow(), false);
    return;
  }
  if (state != SND_PCM_STATE_RUNNING) {
    publish(heard_.load(), monotonicNow(), false);
    return;
  }
  snd_pcm_sframes_t delay = 0;
  int64_t before = monotonicNow();
  if (snd_pcm_delay(pcm_, &delay) < 0) return;
  int64_t after = monotonicNow();
  if (after - before > MAX_MEASURE_NS) return;
  if (delay < 0) delay = 0;
  uint64_t streamWritten = leadWritten_ + written_;
  uint64_t streamHeard = static_cast<uint64_t>(delay) < streamWritten ? streamWritten - static_cast<uint64_t>(delay) : 0;
  if (!delayTrusted_) {
    // What the PCM still holds has not been consumed, let alone heard.
    const snd_pcm_sframes_t avail = snd_pcm_avail(pcm_);
    if (avail < 0) return;
    const uint64_t held =
        static_cast<uint64_t>(avail) < bufferFrames_ ? bufferFrames_ - static_cast<uint64_t>(avail) : 0;
    const uint64_t consumed = held < streamWritten ? streamWritten - held : 0;
    if (consumed != consumed_) {
      consumed_ = consumed;
      consumedAtNs_ = after;
    }
    // The consumed count moves in the server's blocks and is learnt late:
    // between two steps it is run on at the rate, at most kBoundRunOn past
    // its last step.
    const uint64_t sinceStep = static_cast<uint64_t>(after - consumedAtNs_) * rate_ / 1000000000u;
    // The plugin's delay runs a millisecond or two ahead of the consumed
    // count even when it is right: 10 ms of slack.
    const uint64_t bound = consumed_ + (sinceStep < kBoundRunOn ? sinceStep : kBoundRunOn) + rate_ / 100;
    if (streamHeard > bound) {
      streamHeard = bound;
      delayBelowBoundSinceNs_ = after;
    } else if (after - delayBelowBoundSinceNs_ >= TRUST_DELAY_NS) {
      delayTrusted_ = true;  // the delay has kept within what was consumed
    }
  }
  if (streamHeard >= lead_) {
    publish(streamHeard - lead_, after, true);
  } else {
    // Still in the lead-in: the music's first frame is heard this much later.
    publish(0, after + static_cast<int64_t>((lead_ - streamHeard) * 1000000000 / rate_), true);
  }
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
  paused_ = true;
  if (pcm_ && snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING) snd_pcm_pause(pcm_, 1);
  measure();
}

void AlsaMusicDevice::restart() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!pcm_) return;
  paused_ = false;
  snd_pcm_state_t state = snd_pcm_state(pcm_);
  if (state == SND_PCM_STATE_PAUSED) {
    snd_pcm_pause(pcm_, 0);
  } else if (state == SND_PCM_STATE_PREPARED && written_ == 0) {
    // Prepared again right before the first frames: PulseAudio's plugin
    // counts its stream's time from the prepare, so an idle wait (the
    // whole loading, or a pause after a seek) would read as heard frames.
    // And the plugin's first latency figures are too low by what its server
    // buffers before it plays: a lead-in of silence ahead of the music lets
    // them settle before the first frame of music is heard.
    snd_pcm_drop(pcm_);
    snd_pcm_prepare(pcm_);
    lead_ = LEAD_IN_FRAMES;
    leadWritten_ = 0;
    consumed_ = 0;
    consumedAtNs_ = monotonicNow();
    delayTrusted_ = false;
    delayBelowBoundSinceNs_ = consumedAtNs_;
  }
  pump();
  measure();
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
  // A fresh stream again: the lead-in before the music, playing or paused.
  lead_ = LEAD_IN_FRAMES;
  leadWritten_ = 0;
  consumed_ = 0;
  consumedAtNs_ = monotonicNow();
  delayTrusted_ = false;
  delayBelowBoundSinceNs_ = consumedAtNs_;
  heard_.store(0);
  std::lock_guard<std::mutex> reportLock(reportMutex_);
  report_ = MusicClockReport{0, 0, monotonicNow(), false};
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

// Real-time scheduling (round robin, a middle priority) where the system
// allows it, else the highest nice level it allows, else as it is.
void raiseWorkerPriority() {
  sched_param param = {};
  param.sched_priority = (sched_get_priority_min(SCHED_RR) + sched_get_priority_max(SCHED_RR)) / 2;
  if (pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0) return;
  pid_t thread = static_cast<pid_t>(syscall(SYS_gettid));
  for (int nice = -20; nice < 0; nice += 5) {
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(thread), nice) == 0) return;
  }
}

}  // namespace

MusicDevice* platformCreateMusicDevice() { return new AlsaMusicDevice; }

bool platformStartMusicThread(void (*body)(void*), void* argument) {
  std::thread([body, argument] {
    raiseWorkerPriority();
    body(argument);
  }).detach();
  return true;
}
