// Drawing the export's progress bar.
#include "tools/video_export/progress_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Turns frame counts and times into a one-line status text and redraws it in place on stderr.
// update notes the time and count of its first call, draw derives the rate from them, and
// progressLine formats the result with clockText. Times round to whole seconds, so 59.6 gives
// 1:00, and negative or non-finite values give 0:00.
std::string clockText(double seconds) {
  long long s = std::isfinite(seconds) && seconds > 0.0 ? static_cast<long long>(seconds + 0.5) : 0;
  char text[32];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  }
  return text;
}

std::string progressLine(int64_t done, int64_t total, double elapsedSeconds, double framesPerSecond) {
  constexpr int kWidth = 30;
  // The clamp keeps both string lengths from going negative when done lies outside 0 to total. 50
  // of 200 frames fill 7 of the 30 places.
  int filled = total > 0 ? static_cast<int>(std::clamp<int64_t>(done * kWidth / total, 0, kWidth)) : 0;
  std::string bar = "[" + std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(kWidth - filled), '-') + "]";
  std::string left = framesPerSecond > 0.0 ? clockText(static_cast<double>(total - done) / framesPerSecond) : "?";
  char text[160];
  std::snprintf(text, sizeof text, "%s %lld/%lld frames  %.2f fps  elapsed %s  left %s", bar.c_str(),
                static_cast<long long>(done), static_cast<long long>(total), framesPerSecond,
                clockText(elapsedSeconds).c_str(), left.c_str());
  return text;
}

ProgressBar::ProgressBar(int64_t total, bool enabled)
    : total_(total), enabled_(enabled), start_(Clock::now()), lastDraw_(Clock::now()) {}

void ProgressBar::draw(int64_t done) {
  Clock::time_point now = Clock::now();
  double elapsed = std::chrono::duration<double>(now - start_).count();
  double since = std::chrono::duration<double>(now - firstFrame_).count();
  // Frames since the first update over the time since then: from 1 to 21 in 10 seconds is 2 fps.
  // At the first update it is 0, which shows the time left as "?".
  double rate = started_ && since > 0.0 ? static_cast<double>(done - firstDone_) / since : 0.0;
  std::fprintf(stderr, "\r%s  ", progressLine(done, total_, elapsed, rate).c_str());
  std::fflush(stderr);
  lastDraw_ = now;
}

void ProgressBar::update(int64_t done) {
  if (!started_) {
    // The rate is measured from the first finished frame on.
    started_ = true;
    firstFrame_ = Clock::now();
    firstDone_ = done;
  }
  if (!enabled_) return;
  // The last frame is drawn even within the quarter second.
  if (std::chrono::duration<double>(Clock::now() - lastDraw_).count() >= 0.25 || done == total_) draw(done);
}

void ProgressBar::finish(int64_t done) {
  if (!enabled_) return;
  draw(done);
  std::fputc('\n', stderr);
}
