// The distance transform of the text layers' signed distance field.
#include "text/distance_transform.h"

#include "core/heap.h"

namespace {
// Computes for each sample q the minimum over p of (q - p) squared plus f[p], in linear time per
// line. The 2D form feeds the column results into the row pass, so the squared offsets add up: a
// nearest seed of 1.0 four rows and three columns away gives 1 + 16 = 17, then 17 + 9 = 26.
constexpr float kInfinity = 1e20f;
}

// v holds the roots of the parabolas on the envelope and z[k] the left border of parabola k, so z
// needs n + 1 entries; n must be at least 1. For f = {0, 2, 0} the root at 2 removes the one at 1,
// and the result is {0, 1, 0}.
float* distanceTransform1D(const float* f, int32_t n) {
  auto* d = static_cast<float*>(heapAlloc(sizeof(float) * n));
  auto* v = static_cast<int32_t*>(heapAlloc(sizeof(int32_t) * n));
  auto* z = static_cast<float*>(heapAlloc(sizeof(float) * (n + 1)));
  int32_t k = 0;
  v[0] = 0;
  z[0] = -kInfinity;
  z[1] = kInfinity;
  for (int32_t q = 1; q < n; ++q) {
    float s;
    for (;;) {
      int32_t r = v[k];
      s = ((f[q] + static_cast<float>(q * q)) - (f[r] + static_cast<float>(r * r))) /
          static_cast<float>(2 * q - 2 * r);
      if (s > z[k] || k == 0) break;
      --k;
    }
    // k == 0 with s <= z[0] cannot happen: z[0] is -infinity.
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = kInfinity;
  }
  k = 0;
  for (int32_t q = 0; q < n; ++q) {
    while (z[k + 1] < static_cast<float>(q)) ++k;
    float dq = static_cast<float>(q - v[k]);
    d[q] = dq * dq + f[v[k]];
  }
  heapFree(v);
  heapFree(z);
  return d;
}

void distanceTransform2D(float* grid, int32_t width, int32_t height) {
  int32_t longest = width > height ? width : height;
  auto* line = static_cast<float*>(heapAlloc(sizeof(float) * longest));
  for (int32_t x = 0; x < width; ++x) {
    for (int32_t y = 0; y < height; ++y) line[y] = grid[y * width + x];
    float* d = distanceTransform1D(line, height);
    for (int32_t y = 0; y < height; ++y) grid[y * width + x] = d[y];
    heapFree(d);
  }
  for (int32_t y = 0; y < height; ++y) {
    float* d = distanceTransform1D(grid + y * width, width);
    copyBytes(grid + y * width, d, sizeof(float) * width);
    heapFree(d);
  }
  heapFree(line);
}
