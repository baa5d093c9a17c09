// libFuzzer target for the music load path: any bytes through the whole-file
// decoder, then the buffer ring over the decoded samples to the end, with a
// device that reads every sample of every buffer it is given, so a buffer
// reaching outside the decoded block is an AddressSanitizer report.
#include <cstddef>
#include <cstdint>

#include "audio/music_ring.h"
#include "audio/vorbis_decoder.h"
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
  int32_t channels = 0;
  int16_t* samples = nullptr;
  int32_t frames = decodeVorbis(data, size, &channels, &samples);
  if (frames < 0) {
    if (samples || channels) __builtin_trap();
    return 0;
  }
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
