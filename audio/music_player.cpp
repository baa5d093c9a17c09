// The music player: whole-file decoding, the worker that owns the device and
// its buffer ring, and the clock the main loop reads. The worker and the main
// thread share only atomics: the worker's state (written once the device is
// primed, so resume and position never reach a device being opened) and the
// one-byte stop request, which the worker sees within one 8 ms wait. A seek
// is a request the worker carries out within one wait; until then position()
// reports its target.
#include "audio/music_player.h"

#include <cmath>
#include <cstdio>

#include "audio/pcm_format.h"
#include "audio/silent_music_device.h"
#include "audio/music_file.h"
#include "core/heap.h"
#include "core/show_timing.h"
#include "seam/files.h"
#include "seam/music_device.h"
#include "seam/window.h"

MusicPlayer musicPlayer;

namespace {
constexpr uint32_t WAIT_SLICE_MS = 8;
constexpr uint32_t STOP_WAIT_MS = 10000;
}  // namespace

bool MusicPlayer::fail(const char* why) {
  loadFailure_ = why;
  return false;
}

bool MusicPlayer::load(const char* fileName, uint32_t framesNeeded) {
  if (const char* problem = platformFileProblem(fileName)) return fail(problem);
  size_t size = 0;
  uint8_t* bytes = platformReadFile(fileName, &size);
  if (!bytes) return fail("unreadable");
  bool loaded = loadFromMemory(bytes, size, framesNeeded);
  heapFree(bytes);
  return loaded;
}

bool MusicPlayer::refuseLength(const DecodedMusic& music, uint32_t framesNeeded) {
  const double seconds = static_cast<double>(music.frames) / MUSIC_SAMPLE_RATE;
  char need[64] = "";
  if (framesNeeded > 0) {
    std::snprintf(need, sizeof need, "; the show needs %.1f s (up to beat %g)",
                  static_cast<double>(framesNeeded) / MUSIC_SAMPLE_RATE,
                  std::round(static_cast<double>(framesNeeded) / static_cast<double>(SAMPLES_PER_BEAT) * 100.0) / 100.0);
  }
  if (music.frames == 0 && !music.damaged) {
    std::snprintf(loadFailureText_, sizeof loadFailureText_, "it holds no audio%s", need);
  } else if (music.damaged) {
    std::snprintf(loadFailureText_, sizeof loadFailureText_, "its audio data is damaged after %.1f s of its %.1f s%s",
                  seconds, static_cast<double>(music.statedFrames) / MUSIC_SAMPLE_RATE, need);
  } else {
    std::snprintf(loadFailureText_, sizeof loadFailureText_, "it holds %.1f s of audio%s", seconds, need);
  }
  heapFree(music.samples);
  return fail(loadFailureText_);
}

bool MusicPlayer::loadFromMemory(const uint8_t* data, size_t size, uint32_t framesNeeded) {
  if (workerState_.load() != NoWorker || ring_.samples) return fail("a piece is already loaded");
  if (size == 0) return fail("empty");
  // The headers first: a file the show cannot play as it is fails at once,
  // without decoding it all.
  DecodedMusic music;
  const char* why = nullptr;
  if (!decodeMusicFile(data, size, &music, &why, true)) return fail(why);
  if (music.sampleRate != MUSIC_SAMPLE_RATE) {
    std::snprintf(loadFailureText_, sizeof loadFailureText_, "sampled at %u Hz; the show plays 44100 Hz",
                  music.sampleRate);
    return fail(loadFailureText_);
  }
  if (music.channels < 1 || music.channels > 2) {
    std::snprintf(loadFailureText_, sizeof loadFailureText_, "%d channels; the show plays mono or stereo",
                  static_cast<int>(music.channels));
    return fail(loadFailureText_);
  }
  // Then the whole audio: it must reach as far as the show needs (damage
  // past that point is never heard), and hold at least one frame.
  if (!decodeMusicFile(data, size, &music, &why)) return fail(why);
  if (music.frames == 0 || static_cast<uint32_t>(music.frames) < framesNeeded) {
    return refuseLength(music, framesNeeded);
  }
  const int32_t channels = music.channels;
  int16_t* samples = music.samples;
  const int32_t frames = music.frames;
  loadFailure_ = nullptr;
  ring_.silence = static_cast<int16_t*>(heapAlloc(sizeof(int16_t) * MUSIC_BUFFER_FRAMES * (channels > 0 ? channels : 1)));
  ring_.samples = samples;
  ring_.channels = channels;
  ring_.totalFrames = frames;
  if (!device_) device_ = platformCreateMusicDevice();
  workerState_.store(Starting);
  if (!platformStartMusicThread(&MusicPlayer::workerMain, this)) {
    workerState_.store(NoWorker);
    return fail("no thread could be started to play it");
  }
  return true;
}

void MusicPlayer::workerMain(void* player) { static_cast<MusicPlayer*>(player)->runWorker(); }

void MusicPlayer::runWorker() {
  if (!device_->open(ring_.channels, MUSIC_SAMPLE_RATE)) {
    // No sound: the show plays on the monotonic clock instead. The device
    // is kept (not owned); the stand-in lives as long as the process.
    std::snprintf(deviceFailure_, sizeof deviceFailure_, "%s", device_->openError());
    device_ = new SilentMusicDevice;
    device_->open(ring_.channels, MUSIC_SAMPLE_RATE);
  }
  MusicDevice& device = *device_;
  // Paused before the first buffer goes in: a wave-out device starts playing
  // at its first write, and the show must stay silent until resume().
  device.pause();
  ring_.muted = muted_.load();
  ring_.queueInitial(device);
  workerState_.store(Primed);
  for (;;) {
    if (stopRequested_.load()) {
      device.close();
      stopRequested_.store(0);
    } else if (seeksRequested_.load() != seeksHandled_.load()) {
      handleSeek(device);
    }
    MusicDeviceEvents events = device.wait(WAIT_SLICE_MS);
    // After close() the device returns its buffers as done; those refills
    // reach a closed device and have no effect.
    ring_.muted = muted_.load();
    for (int32_t i = 0; i < events.buffersDone; ++i) ring_.refill(device);
    if (events.closed) break;
  }
  workerState_.store(Ended);
}

void MusicPlayer::handleSeek(MusicDevice& device) {
  uint32_t request = seeksRequested_.load();
  uint32_t target = seekTarget_.load();
  uint32_t total = static_cast<uint32_t>(ring_.totalFrames);
  if (target > total) target = total;
  device.flush();
  ring_.muted = muted_.load();
  deviceBase_.store(target);
  ring_.queueFrom(device, static_cast<int32_t>(target));
  seeksHandled_.store(request);
}

bool MusicPlayer::waitForWorker(WorkerState leaving, uint32_t boundMilliseconds) {
  for (uint32_t waited = 0; workerState_.load() <= leaving; waited += WAIT_SLICE_MS) {
    if (waited >= boundMilliseconds) return false;
    platformSleep(WAIT_SLICE_MS);
  }
  return true;
}

void MusicPlayer::resume() {
  if (workerState_.load() == NoWorker) return;
  waitForWorker(Starting, STOP_WAIT_MS);
  if (workerState_.load() == Primed) device_->restart();
}

const char* MusicPlayer::deviceFailure() const {
  return workerState_.load() == Primed && deviceFailure_[0] ? deviceFailure_ : nullptr;
}

void MusicPlayer::pause() {
  if (workerState_.load() == Primed) device_->pause();
}

void MusicPlayer::seek(uint32_t frame) {
  if (workerState_.load() == NoWorker) return;
  uint32_t total = static_cast<uint32_t>(ring_.totalFrames);
  seekTarget_.store(frame < total ? frame : total);
  seeksRequested_.fetch_add(1);
}

void MusicPlayer::setMuted(bool muted) { muted_.store(muted); }

uint32_t MusicPlayer::position() {
  if (manualClock_.load()) return manualSamples_.load();
  uint32_t handled = seeksHandled_.load();
  if (seeksRequested_.load() != handled) return seekTarget_.load();
  if (workerState_.load() != Primed) return deviceBase_.load();
  MusicClockReport report;
  uint64_t heard = device_->clockReport(&report)
                       ? clock_.read(report, device_->monotonicNanoseconds(), MUSIC_SAMPLE_RATE, handled)
                       : device_->position();
  uint32_t played = deviceBase_.load() + static_cast<uint32_t>(heard);
  // A seek that began while the device was read: its target is the answer.
  if (seeksRequested_.load() != handled) return seekTarget_.load();
  return played;
}

bool MusicPlayer::stop() {
  if (workerState_.load() == NoWorker) return true;
  stopRequested_.store(1);
  return waitForWorker(Primed, STOP_WAIT_MS);
}

void MusicPlayer::setManualClockSamples(uint32_t samples) {
  manualSamples_.store(samples);
  manualClock_.store(true);
}

uint32_t MusicPlayer::underruns() { return workerState_.load() == Primed ? device_->underruns() : 0; }
