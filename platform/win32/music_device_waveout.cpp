// The music output on Windows: the first wave-out device (device 0, not the
// mapper), 16-bit PCM at 44100 Hz, with its open, close and done messages
// posted to the worker thread (CALLBACK_THREAD); and the worker thread.
// The eight buffer slots are WAVEHDR records pointing into the decoded
// samples; a finished buffer comes back as one MM_WOM_DONE message. The
// worker runs at the highest normal thread priority.
//
// The clock: waveOutGetPosition (TIME_SAMPLES) moves in steps, typically
// 10 ms of frames at once. The worker reads it every millisecond while it
// waits for messages, stamped with QueryPerformanceCounter right after the
// call, and keeps the first reading of each new count as the clock report
// (audio/position_reports.h), which the main thread's clock runs on between
// steps (audio/sample_clock.h). pause() and restart() read it too, so a
// held device reports a standing count at once. The timer period is 1 ms
// while the device is open, else a 1 ms wait takes a 15.6 ms tick.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <mutex>

#include "audio/music_ring.h"
#include "audio/pcm_format.h"
#include "audio/position_reports.h"
#include "seam/music_device.h"

namespace {

// QS_ALLINPUT with QS_TOUCH and QS_POINTER: wake on any input or message.
constexpr DWORD WAKE_ON_ANY_INPUT = 0x1CFF;
// How often the worker reads the position while it waits.
constexpr DWORD MEASURE_MS = 1;
// A position call that took longer than this (the thread lost the processor,
// or waited long for the driver's lock) is not used: its stamp would be late.
constexpr int64_t MAX_MEASURE_NS = 25000000;

int64_t counterFrequency() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart;
}

int64_t monotonicNow() {
  static const int64_t frequency = counterFrequency();
  LARGE_INTEGER ticks;
  QueryPerformanceCounter(&ticks);
  return nanosecondsFromTicks(ticks.QuadPart, frequency);
}

class WaveOutMusicDevice final : public MusicDevice {
 public:
  bool open(int32_t channels, uint32_t rate) override {
    PcmFormat pcm = pcmFormatFor(channels);
    format_.wFormatTag = pcm.formatTag;
    format_.nChannels = pcm.channels;
    format_.nSamplesPerSec = rate;
    format_.nAvgBytesPerSec = pcm.averageBytesPerSecond;
    format_.nBlockAlign = pcm.blockAlign;
    format_.wBitsPerSample = pcm.bitsPerSample;
    format_.cbSize = pcm.extraSize;
    // Make sure this thread has a message queue before the device posts to it.
    MSG message;
    PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    HWAVEOUT handle = nullptr;
    MMRESULT result =
        waveOutOpen(&handle, 0, &format_, static_cast<DWORD_PTR>(GetCurrentThreadId()), 0, CALLBACK_THREAD);
    if (result != MMSYSERR_NOERROR) {
      char text[MAXERRORLENGTH] = {};
      if (waveOutGetErrorTextA(result, text, sizeof text) != MMSYSERR_NOERROR) text[0] = 0;
      std::snprintf(openError_, sizeof openError_, "waveOut cannot open sound device 0: %s (error %u)", text,
                    static_cast<unsigned>(result));
      return false;
    }
    waveOutReset(handle);
    device_ = handle;
    timeBeginPeriod(1);
    open_ = true;
    std::lock_guard<std::mutex> lock(reportMutex_);
    reports_.reset(monotonicNow());
    return true;
  }

  const char* openError() override { return openError_; }

  void write(int32_t slot, const int16_t* samples, uint32_t frames) override {
    WAVEHDR& header = headers_[slot];
    header.lpData = reinterpret_cast<LPSTR>(const_cast<int16_t*>(samples));
    header.dwBufferLength = frames * format_.nBlockAlign;
    // The header is still prepared from its last use; preparing again is harmless.
    waveOutPrepareHeader(device_, &header, sizeof(WAVEHDR));
    waveOutWrite(device_, &header, sizeof(WAVEHDR));
    ++outstanding_;
    std::lock_guard<std::mutex> lock(reportMutex_);
    reports_.wrote(frames);
  }

  void pause() override {
    std::lock_guard<std::mutex> lock(measureMutex_);
    paused_ = true;
    waveOutPause(device_);
    playingChanged(false);
  }
  void restart() override {
    std::lock_guard<std::mutex> lock(measureMutex_);
    paused_ = false;
    waveOutRestart(device_);
    playingChanged(true);
  }

  void flush() override {
    // The reset returns every queued buffer and sets the position to 0;
    // their done messages arrive later and are not reported. A reset device
    // plays what is written next unless it is paused again.
    std::lock_guard<std::mutex> lock(measureMutex_);
    waveOutReset(device_);
    swallowDone_ += outstanding_;
    outstanding_ = 0;
    if (paused_) waveOutPause(device_);
    // Playing or held as before, at count 0; a playing count runs again
    // from its first step.
    std::lock_guard<std::mutex> reportLock(reportMutex_);
    reports_.reset(monotonicNow());
  }

  uint32_t position() override {
    // Without a device the call fails and the zeroed record reads 0.
    MMTIME time = {};
    time.wType = TIME_SAMPLES;
    waveOutGetPosition(device_, &time, sizeof(MMTIME));
    uint64_t frames = 0;
    return framesIn(time, &frames) ? static_cast<uint32_t>(frames) : 0;
  }

  bool clockReport(MusicClockReport* report) override {
    std::lock_guard<std::mutex> lock(reportMutex_);
    *report = reports_.report();
    return true;
  }
  int64_t monotonicNanoseconds() override { return monotonicNow(); }

  MusicDeviceEvents wait(uint32_t milliseconds) override {
    MusicDeviceEvents events{0, closed_};
    // Slices of MEASURE_MS with a reading before each, until a message
    // comes or the time is up.
    for (DWORD waited = 0;; waited += MEASURE_MS) {
      {
        std::lock_guard<std::mutex> lock(measureMutex_);
        measure();
      }
      if (waited >= milliseconds) return events;
      DWORD slice = milliseconds - waited < MEASURE_MS ? milliseconds - waited : MEASURE_MS;
      if (MsgWaitForMultipleObjects(0, nullptr, FALSE, slice, WAKE_ON_ANY_INPUT) != WAIT_TIMEOUT) break;
    }
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      switch (message.message) {
        case MM_WOM_OPEN:
          break;
        case MM_WOM_CLOSE:
          closed_ = true;
          break;
        case MM_WOM_DONE:
          if (swallowDone_ > 0) {
            --swallowDone_;
          } else {
            ++events.buffersDone;
            --outstanding_;
          }
          break;
        default:
          TranslateMessage(&message);
          DispatchMessageA(&message);
      }
    }
    events.closed = closed_;
    return events;
  }

  void close() override {
    // The reset returns every queued buffer (done messages follow); the
    // close posts MM_WOM_CLOSE, which ends the worker's loop.
    std::lock_guard<std::mutex> lock(measureMutex_);
    waveOutReset(device_);
    waveOutClose(device_);
    timeEndPeriod(1);
    open_ = false;
  }

 private:
  // One reading of the position, stamped with the end of the call; false
  // when it failed, took too long, or the device is closed.
  bool read(uint64_t* count, int64_t* atNs) {
    if (!open_) return false;
    MMTIME time = {};
    time.wType = TIME_SAMPLES;
    int64_t before = monotonicNow();
    MMRESULT result = waveOutGetPosition(device_, &time, sizeof(MMTIME));
    *atNs = monotonicNow();
    return result == MMSYSERR_NOERROR && framesIn(time, count) && *atNs - before <= MAX_MEASURE_NS;
  }

  // The frames a position record counts: a driver without TIME_SAMPLES
  // answers in bytes.
  bool framesIn(const MMTIME& time, uint64_t* frames) const {
    if (time.wType == TIME_SAMPLES) {
      *frames = time.u.sample;
    } else if (time.wType == TIME_BYTES && format_.nBlockAlign > 0) {
      *frames = time.u.cb / format_.nBlockAlign;
    } else {
      return false;
    }
    return true;
  }

  // The rest need measureMutex_ held.
  void measure() {
    uint64_t count = 0;
    int64_t atNs = 0;
    if (!read(&count, &atNs)) return;
    std::lock_guard<std::mutex> lock(reportMutex_);
    reports_.reading(count, atNs);
  }
  void playingChanged(bool playing) {
    uint64_t count = 0;
    int64_t atNs = 0;
    bool fresh = read(&count, &atNs);
    std::lock_guard<std::mutex> lock(reportMutex_);
    // Without a reading: the count as last reported, from now.
    if (!fresh) {
      count = reports_.report().heard;
      atNs = monotonicNow();
    }
    reports_.setPlaying(playing, count, atNs);
  }

  char openError_[200] = {};
  HWAVEOUT device_ = nullptr;  // written by the worker before the main thread uses it
  WAVEFORMATEX format_ = {};
  WAVEHDR headers_[MUSIC_BUFFER_COUNT] = {};
  bool closed_ = false;
  bool paused_ = false;
  bool open_ = false;  // the handle is valid (after open(), before close())
  int32_t outstanding_ = 0;  // written, not yet reported done
  int32_t swallowDone_ = 0;  // done messages of flushed buffers still to come
  // Serializes the position readings of the worker (wait) and the main
  // thread (pause, restart), so that their reports go in in reading order.
  std::mutex measureMutex_;
  std::mutex reportMutex_;  // held only to update or copy reports_
  PositionReports reports_;
};

struct ThreadStart {
  void (*body)(void*);
  void* argument;
};

DWORD WINAPI musicThreadMain(LPVOID parameter) {
  ThreadStart start = *static_cast<ThreadStart*>(parameter);
  delete static_cast<ThreadStart*>(parameter);
  // Refills must not wait behind the show's own work.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  start.body(start.argument);
  return 0;
}

}  // namespace

MusicDevice* platformCreateMusicDevice() { return new WaveOutMusicDevice; }

bool platformStartMusicThread(void (*body)(void*), void* argument) {
  ThreadStart* start = new ThreadStart{body, argument};
  DWORD threadId = 0;
  HANDLE thread = CreateThread(nullptr, 0, musicThreadMain, start, 0, &threadId);
  if (!thread) {
    delete start;
    return false;
  }
  CloseHandle(thread);  // the player follows the worker through its own state
  return true;
}
