// Decode time of the soundtrack (music.ogg next to the show executable) and
// the memory its decoded samples take: the size of the samples and the
// growth of the process's peak resident size over the first decode. Without
// the file it says so and measures nothing.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>

#include "audio/vorbis_decoder.h"
#include "core/heap.h"
#include "seam/files.h"

namespace {

const char* const MUSIC_PATH = SHOW_BIN_DIR "/music.ogg";
uint8_t* fileBytes = nullptr;
size_t fileSize = 0;

long peakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void decodeSoundtrack(benchmark::State& state) {
  int32_t frames = 0, channels = 0;
  for (auto _ : state) {
    int16_t* samples = nullptr;
    frames = decodeVorbis(fileBytes, fileSize, &channels, &samples);
    benchmark::DoNotOptimize(samples);
    heapFree(samples);
  }
  state.counters["frames"] = frames;
  state.counters["music_s"] = frames / 44100.0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fileSize));
}
BENCHMARK(decodeSoundtrack)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  fileBytes = platformReadFile(MUSIC_PATH, &fileSize);
  if (!fileBytes) {
    std::printf("%s not found: build the soundtrack first; nothing measured\n", MUSIC_PATH);
    return 0;
  }
  long before = peakResidentKb();
  int32_t channels = 0;
  int16_t* samples = nullptr;
  int32_t frames = decodeVorbis(fileBytes, fileSize, &channels, &samples);
  long after = peakResidentKb();
  if (frames < 0) {
    std::printf("%s does not decode\n", MUSIC_PATH);
    return 1;
  }
  std::printf("%s: %zu bytes, %d frames x %d channels (%.1f s)\n", MUSIC_PATH, fileSize, frames, channels,
              frames / 44100.0);
  std::printf("decoded samples: %.2f MiB; peak resident growth over the first decode: %.2f MiB\n",
              frames * channels * 2.0 / (1 << 20), (after - before) / 1024.0);
  heapFree(samples);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
