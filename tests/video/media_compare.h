// Measures for comparing decoded media with what went in: the PSNR of two
// pictures (RGB or luma) and the best alignment of two mono signals.
#pragma once
#include <cstdint>
#include <vector>

#include "devkit/frame_capture.h"

// In dB over the R, G and B values; infinity for equal pictures, 0 when the
// sizes differ.
double psnrRgb(const Picture& a, const Picture& b);
// The same over the BT.709 luma of each pixel (the usual measure of a video
// encoder's loss: it leaves out what 4:2:0 chroma cannot hold).
double psnrLuma(const Picture& a, const Picture& b);

struct Alignment {
  int lag = 0;               // `signal` is `reference` delayed by this many samples
  double correlation = 0.0;  // normalised, at that lag
};
// Searches lags in [-maxLag, maxLag] over the overlap of the two signals.
Alignment bestAlignment(const std::vector<float>& reference, const std::vector<float>& signal, int maxLag);

// The first channel of interleaved samples.
std::vector<float> firstChannel(const std::vector<float>& interleaved, int channels);
std::vector<float> firstChannel(const std::vector<int16_t>& interleaved, int channels);
