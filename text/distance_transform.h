// Squared Euclidean distance transforms of sampled functions (Felzenszwalb
// and Huttenlocher): the lower envelope of parabolas rooted at every sample.
// Infinity is represented by 1e20.
#pragma once
#include <cstdint>

// Returns a new heap array (release with heapFree) of `sampleCount` floats.
float* distanceTransform1D(const float* grid, int32_t sampleCount);
// In place over a row-major width x height grid: columns first, then rows.
void distanceTransform2D(float* grid, int32_t width, int32_t height);
