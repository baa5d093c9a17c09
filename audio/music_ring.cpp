// The buffer ring's arithmetic, shared by every music device.
#include "audio/music_ring.h"

#include "seam/music_device.h"

namespace {
int32_t framesFrom(int32_t first, int32_t total) {
  return total - first < MUSIC_BUFFER_FRAMES ? total - first : MUSIC_BUFFER_FRAMES;
}
}  // namespace

const int16_t* MusicRing::framesAt(int32_t frame) const {
  return muted && silence ? silence : samples + static_cast<int64_t>(frame) * channels;
}

void MusicRing::queueFrom(MusicDevice& device, int32_t first) {
  cursor = first < 0 ? 0 : first > totalFrames ? totalFrames : first;
  for (int32_t slot = 0; slot < MUSIC_BUFFER_COUNT && cursor < totalFrames; ++slot) {
    int32_t frames = framesFrom(cursor, totalFrames);
    device.write(slot, framesAt(cursor), static_cast<uint32_t>(frames));
    cursor += frames;
  }
  ringIndex = 0;
}

void MusicRing::refill(MusicDevice& device) {
  // Buffers finish in the order they were written, so the finished one is
  // always the buffer at ringIndex.
  if (cursor >= totalFrames - 1) return;
  int32_t frames = framesFrom(cursor, totalFrames);
  device.write(ringIndex, framesAt(cursor), static_cast<uint32_t>(frames));
  cursor += frames;
  ringIndex = (ringIndex + 1) % MUSIC_BUFFER_COUNT;
}
