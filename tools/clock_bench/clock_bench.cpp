// clock_bench: plays the soundtrack through the platform's music device (a
// device that plays in real time: the user's ALSA device, or the PulseAudio
// null sink that run_with_null_sink.sh starts) and reads the player's
// position every 0.2 ms against the monotonic clock, once without and once
// with a CPU load of two busy threads per core, and once more from a seek
// made while playing. Prints one table row per run
// (times in milliseconds; the columns are described in clock_stats.h).
// Exits 1 when the clock never moved, went backwards, or stood still for
// more than 100 ms after it first moved (it started before the sound).
//
//   clock_bench [--music FILE] [--seconds N] [--no-load | --load-only] [--trace FILE]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/music_player.h"
#include "audio/pcm_format.h"
#include "tools/clock_bench/clock_stats.h"
#include "tools/option_checks.h"

namespace {

using Clock = std::chrono::steady_clock;
// Longer than any gap between two device measurements: a stand-still this
// long right after the start means the clock ran ahead of the sound.
constexpr double kFalseStartMs = 100.0;

struct Options {
  std::string music = SHOW_BIN_DIR "/music.ogg";
  double seconds = 60;
  bool withoutLoad = true;
  bool withLoad = true;
  std::string trace;  // file for every (time, position) change of the runs
};

const KnownOption kOptions[] = {{"--music", 1}, {"--seconds", 1}, {"--trace", 1}, {"--no-load", 0}, {"--load-only", 0}};
const char kUsage[] = "usage: clock_bench [--music FILE] [--seconds N] [--no-load | --load-only] [--trace FILE]\n";

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    if (asksForHelp(argv[i])) {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    if (!checkOptionName("clock_bench", kOptions, argc, argv, i)) return false;
    std::string a = argv[i];
    if (a == "--music" && i + 1 < argc) {
      o.music = argv[++i];
    } else if (a == "--seconds" && i + 1 < argc) {
      if (!parseNumberIn(argv[++i], 2.0, 3600.0, o.seconds)) {
        std::fprintf(stderr, "clock_bench: --seconds wants a number from 2 to 3600\n");
        return false;
      }
    } else if (a == "--trace" && i + 1 < argc) {
      o.trace = argv[++i];
    } else if (a == "--no-load") {
      o.withLoad = false;
    } else if (a == "--load-only") {
      o.withoutLoad = false;
    } else {
      return false;  // checkOptionName knows every name handled above
    }
  }
  return true;
}

// Two spinning threads per core until stopped.
class CpuLoad {
 public:
  void start() {
    unsigned n = 2 * std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < n; ++i) {
      threads_.emplace_back([this] {
        volatile double x = 1.0;
        while (!stop_.load(std::memory_order_relaxed)) x = x * 1.0000001 + 1e-9;
      });
    }
  }
  void stop() {
    stop_.store(true);
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }
  unsigned threads() const { return static_cast<unsigned>(threads_.size()); }

 private:
  std::vector<std::thread> threads_;
  std::atomic<bool> stop_{false};
};

// A run measures from resume(), or (`seek`) from a seek made while playing:
// the clock restarts at the target behind a fresh stream's lead-in, and the
// figures are of the position minus the target.
bool runOnce(const Options& o, bool load, bool seek = false) {
  MusicPlayer player;
  if (!player.load(o.music.c_str())) {
    std::fprintf(stderr, "clock_bench: cannot load %s\n", o.music.c_str());
    return false;
  }
  // Resumed at once, as a seek or an early start would: the clock must not
  // move before the first frame is heard, however soon that is.
  CpuLoad cpu;
  if (load) cpu.start();
  std::vector<ClockSample> samples;
  samples.reserve(static_cast<size_t>(o.seconds * 6000));
  player.resume();
  if (const char* failure = player.deviceFailure()) {
    std::fprintf(stderr, "clock_bench: %s; measuring the silent stand-in device\n", failure);
  }
  uint32_t target = 0;
  if (seek) {
    // Half a second into playback (at most 10 s of waiting for it).
    for (int waited = 0; player.position() == 0 && waited < 10000; ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    target = 10 * MUSIC_SAMPLE_RATE;
    player.seek(target);
  }
  const Clock::time_point start = Clock::now();
  Clock::time_point next = start;
  for (;;) {
    // A reading is timed by the monotonic clock on both sides; one that this
    // thread lost the processor in the middle of is left out. Readings are
    // paced by the clock, not only by the sleep: a 0.2 ms sleep returns at
    // once on Windows (its sleeps are whole milliseconds, rounded down).
    Clock::time_point before = Clock::now();
    const uint32_t read = player.position();
    const uint32_t position = read > target ? read - target : 0;
    Clock::time_point after = Clock::now();
    double t = std::chrono::duration<double>(before - start).count();
    if (t >= o.seconds) break;
    if (before >= next && after - before < std::chrono::microseconds(50)) {
      samples.push_back(ClockSample{t + std::chrono::duration<double>(after - before).count() / 2, position});
      next = before + std::chrono::microseconds(200);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  if (load) cpu.stop();
  if (!o.trace.empty()) {
    if (FILE* f = std::fopen(o.trace.c_str(), load || seek ? "a" : "w")) {
      for (size_t i = 0; i < samples.size(); ++i) {
        if (i == 0 || samples[i].position != samples[i - 1].position) {
          std::fprintf(f, "%s %.6f %u\n", seek ? "seek" : load ? "load" : "idle", samples[i].seconds,
                       samples[i].position);
        }
      }
      std::fclose(f);
    }
  }
  ClockStats s = computeClockStats(samples, MUSIC_SAMPLE_RATE);
  std::printf(
      "| %-9s | %6.1f | %7.1f | %5.2f / %5.2f | %6.3f / %6.3f / %6.3f | %8.1f | %4lld | %7.1f | %6.1f | %7.1f | %4u |\n",
      seek ? "seek" : load ? "2x cores" : "none", s.firstMoveMs, s.startFreezeMs, s.updateP50Ms, s.updateP95Ms, s.jitterP50Ms,
      s.jitterP95Ms, s.jitterP99Ms, s.rate, static_cast<long long>(s.backwardSteps), s.longestStallMs, s.longestGapMs,
      s.driftMs, player.underruns());
  std::fflush(stdout);
  player.stop();
  if (s.firstMoveMs < 0) {
    std::fprintf(stderr, "clock_bench: the position never moved (is the device playing?)\n");
    return false;
  }
  // A clock that starts and then stands still started before the sound did.
  if (s.startFreezeMs > kFalseStartMs) {
    std::fprintf(stderr, "clock_bench: the position stood still for %.0f ms after it first moved (a false start)\n",
                 s.startFreezeMs);
    return false;
  }
  if (s.backwardSteps > 0) {
    std::fprintf(stderr, "clock_bench: the position went backwards %lld times\n",
                 static_cast<long long>(s.backwardSteps));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) return 2;
  std::printf("%.0f s per run, position read every 0.2 ms; times in ms, rate in frames/s\n", o.seconds);
  std::printf("| CPU load  | first  | freeze  | update p50/p95 | jitter p50 / p95 / p99   | rate     | back | stall   | gap    | drift   | xrun |\n");
  std::printf("|-----------|--------|---------|----------------|--------------------------|----------|------|---------|--------|---------|------|\n");
  bool ok = true;
  if (o.withoutLoad) ok = runOnce(o, false) && ok;
  if (o.withLoad) ok = runOnce(o, true) && ok;
  if (o.withoutLoad) ok = runOnce(o, false, true) && ok;
  return ok ? 0 : 1;
}
