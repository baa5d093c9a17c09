// The ring of eight buffers that feeds the music device: each buffer is a
// window of 2048 frames into the decoded samples (nothing is copied). The
// first eight are queued before playback; each finished buffer is pointed at
// the next frames and queued again, in ring order, until the music is
// queued to its end. A seek restarts the ring at any frame; while muted the
// ring queues silence of the same lengths, so the clock runs on unchanged.
#pragma once
#include <cstdint>

class MusicDevice;

constexpr int32_t MUSIC_BUFFER_FRAMES = 2048;
constexpr int32_t MUSIC_BUFFER_COUNT = 8;

struct MusicRing {
  const int16_t* samples = nullptr;  // interleaved, `channels` per frame
  int32_t channels = 0;
  int32_t totalFrames = 0;
  int32_t ringIndex = 0;  // buffer to refill next, 0 to 7
  int32_t cursor = 0;     // first frame not yet queued
  // Zeros of one buffer (MUSIC_BUFFER_FRAMES x channels), written instead of
  // the music while `muted`.
  const int16_t* silence = nullptr;
  bool muted = false;

  // Queues buffers 0 to 7 at frames 0, 2048, ... 14336. A shorter piece
  // queues only the frames it has (the last buffer shorter, the rest unused).
  void queueInitial(MusicDevice& device) { queueFrom(device, 0); }
  // The same from frame `first` (clamped to the piece's end) into an empty
  // device: buffers 0 to 7 at first, first + 2048, ...
  void queueFrom(MusicDevice& device, int32_t first);
  // One buffer has finished: the buffer at ringIndex gets the next frames.
  // Nothing is queued once the cursor has reached the last frame.
  void refill(MusicDevice& device);

 private:
  // Where a buffer starting at `frame` reads from: the music or the silence.
  const int16_t* framesAt(int32_t frame) const;
};
