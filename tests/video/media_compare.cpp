// PSNR and signal alignment for the video tests.
#include "tests/video/media_compare.h"

#include <cmath>
#include <limits>

double psnrRgb(const Picture& a, const Picture& b) {
  // Two empty pictures also score 0, not infinity, so a picture that was never filled in cannot
  // pass a fidelity threshold.
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 0.0;
  double sum = 0.0;
  size_t n = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) {
    if (i % 4 == 3) continue;
    double d = static_cast<double>(a.rgba[i]) - static_cast<double>(b.rgba[i]);
    sum += d * d;
    ++n;
  }
  // Equal pictures would divide by zero below. Otherwise the mean squared error is set against the
  // peak 255: a mean of 4 gives 10 x log10(65025 / 4), about 42.1 dB.
  if (sum == 0.0) return std::numeric_limits<double>::infinity();
  return 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(n)));
}

double psnrLuma(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 0.0;
  double sum = 0.0;
  const size_t n = a.rgba.size() / 4;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = &a.rgba[i * 4];
    const uint8_t* q = &b.rgba[i * 4];
    // The weights add up to 1, so a pixel off by 2 in all three channels counts as 2, while errors
    // of opposite sign partly cancel.
    double d = 0.2126 * (p[0] - q[0]) + 0.7152 * (p[1] - q[1]) + 0.0722 * (p[2] - q[2]);
    sum += d * d;
  }
  if (sum == 0.0) return std::numeric_limits<double>::infinity();
  return 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(n)));
}

Alignment bestAlignment(const std::vector<float>& reference, const std::vector<float>& signal, int maxLag) {
  Alignment best;
  // Below the lowest possible correlation of -1, so the first lag tried replaces it.
  best.correlation = -2.0;
  const long r = static_cast<long>(reference.size()), s = static_cast<long>(signal.size());
  for (int lag = -maxLag; lag <= maxLag; ++lag) {
    // signal[i + lag] against reference[i]
    long from = std::max(0L, static_cast<long>(-lag)), to = std::min(r, s - lag);
    double xy = 0.0, xx = 0.0, yy = 0.0;
    // Lag 3 stops i at s - 3 and lag -3 starts it at 3, which keeps both indices in range. Without
    // overlap the sums stay 0.
    for (long i = from; i < to; ++i) {
      double x = reference[static_cast<size_t>(i)], y = signal[static_cast<size_t>(i + lag)];
      xy += x * y;
      xx += x * x;
      yy += y * y;
    }
    double c = xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
    // The strict comparison keeps the lowest lag among equal ones.
    if (c > best.correlation) best = Alignment{lag, c};
  }
  return best;
}

std::vector<float> firstChannel(const std::vector<float>& interleaved, int channels) {
  std::vector<float> out;
  // A last group with fewer than `channels` samples is dropped. `channels` must be at least 1, or
  // the index would not advance.
  for (size_t i = 0; i + static_cast<size_t>(channels) <= interleaved.size(); i += static_cast<size_t>(channels)) {
    out.push_back(interleaved[i]);
  }
  return out;
}

std::vector<float> firstChannel(const std::vector<int16_t>& interleaved, int channels) {
  std::vector<float> out;
  for (size_t i = 0; i + static_cast<size_t>(channels) <= interleaved.size(); i += static_cast<size_t>(channels)) {
    out.push_back(static_cast<float>(interleaved[i]) / 32768.0f);
  }
  return out;
}
