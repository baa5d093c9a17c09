// The music output on Windows: the first wave-out device (device 0, not the
// mapper), 16-bit PCM at 44100 Hz, with its open, close and done messages
// posted to the worker thread (CALLBACK_THREAD); and the worker thread.
// The eight buffer slots are WAVEHDR records pointing into the decoded
// samples; a finished buffer comes back as one MM_WOM_DONE message. The
// clock is waveOutGetPosition as it stands (no extrapolation); the worker
// runs at the highest normal thread priority.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>

#include "audio/music_ring.h"
#include "audio/pcm_format.h"
#include "platform/music_device.h"

namespace {

// QS_ALLINPUT with QS_TOUCH and QS_POINTER: wake on any input or message.
constexpr DWORD WAKE_ON_ANY_INPUT = 0x1CFF;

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
  }

  void pause() override {
    paused_ = true;
    waveOutPause(device_);
  }
  void restart() override {
    paused_ = false;
    waveOutRestart(device_);
  }

  void flush() override {
    // The reset returns every queued buffer and sets the position to 0;
    // their done messages arrive later and are not reported. A reset device
    // plays what is written next unless it is paused again.
    waveOutReset(device_);
    swallowDone_ += outstanding_;
    outstanding_ = 0;
    if (paused_) waveOutPause(device_);
  }

  uint32_t position() override {
    // Without a device the call fails and the zeroed record reads 0.
    MMTIME time = {};
    time.wType = TIME_SAMPLES;
    waveOutGetPosition(device_, &time, sizeof(MMTIME));
    return time.u.sample;
  }

  MusicDeviceEvents wait(uint32_t milliseconds) override {
    MusicDeviceEvents events{0, closed_};
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, WAKE_ON_ANY_INPUT) == WAIT_TIMEOUT) {
      return events;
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
    waveOutReset(device_);
    waveOutClose(device_);
  }

 private:
  char openError_[200] = {};
  HWAVEOUT device_ = nullptr;  // written by the worker before the main thread uses it
  WAVEFORMATEX format_ = {};
  WAVEHDR headers_[MUSIC_BUFFER_COUNT] = {};
  bool closed_ = false;
  bool paused_ = false;
  int32_t outstanding_ = 0;  // written, not yet reported done
  int32_t swallowDone_ = 0;  // done messages of flushed buffers still to come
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
