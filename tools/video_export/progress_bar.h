// A one-line progress bar on stderr: frames done of the total, frames per
// second, time elapsed and estimated time left. Redrawn at most a few times a
// second; the rate counts from the first frame, not from the start of
// loading.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

// The bar's text for these figures (no carriage return), e.g.
// "[#####-----]  50/100 frames  2.5 fps  elapsed 0:20  left 0:20".
std::string progressLine(int64_t done, int64_t total, double elapsedSeconds, double framesPerSecond);
// h:mm:ss, or m:ss under an hour.
std::string clockText(double seconds);

class ProgressBar {
 public:
  ProgressBar(int64_t total, bool enabled);
  // `done` frames are finished.
  void update(int64_t done);
  // Draws the last state and ends the line.
  void finish(int64_t done);

 private:
  using Clock = std::chrono::steady_clock;
  void draw(int64_t done);
  int64_t total_;
  bool enabled_;
  bool started_ = false;
  Clock::time_point start_, firstFrame_, lastDraw_;
  int64_t firstDone_ = 0;
};
