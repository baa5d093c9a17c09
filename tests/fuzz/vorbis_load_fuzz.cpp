// libFuzzer target for the music load path: any bytes through the whole-file
// decoder (Ogg pages walked, chained streams decoded one after the other), then the buffer ring over the decoded samples to the end, with a
// device that reads every sample of every buffer it is given, so a buffer
// reaching outside the decoded block is an AddressSanitizer report.
#include <cstddef>
#include <cstdint>

#include "audio/music_ring.h"
#include "audio/music_file.h"
#include "core/heap.h"
#include "seam/music_device.h"

namespace {

class ReadingDevice final : public MusicDevice {
 public:
  bool open(int32_t, uint32_t) override { return true; }
  void write(int32_t slot, const int16_t* samples, uint32_t frames) override {
    if (slot < 0 || slot >= MUSIC_BUFFER_COUNT) __builtin_trap();
    for (size_t i = 0; i < size_t{frames} * channels; ++i) sum += samples[i];
    queued += frames;
  }
  void pause() override {}
  void restart() override {}
  uint32_t position() override { return 0; }
  MusicDeviceEvents wait(uint32_t) override { return {0, false}; }
  void flush() override {}
  void close() override {}

  int32_t channels = 0;
  int64_t queued = 0;
  int64_t sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodedMusic music;
  const char* why = nullptr;
  if (!decodeMusicFile(data, size, &music, &why)) {
    if (music.samples || music.channels || !why) __builtin_trap();
    return 0;
  }
  if (music.frames < 0 || (music.frames > 0 && !music.samples)) __builtin_trap();
  const int32_t channels = music.channels;
  int16_t* samples = music.samples;
  const int32_t frames = music.frames;
  ReadingDevice device;
  device.channels = channels;
  MusicRing ring;
  ring.samples = samples;
  ring.channels = channels;
  ring.totalFrames = frames;
  ring.queueInitial(device);
  // One done message per queued buffer, and a few more after the end.
  for (int32_t i = 0; i <= frames / MUSIC_BUFFER_FRAMES + MUSIC_BUFFER_COUNT; ++i) ring.refill(device);
  if (device.queued > frames) __builtin_trap();
  heapFree(samples);
  return 0;
}
