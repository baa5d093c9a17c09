// Conversion of float pictures to the 8-bit RGBA bytes written to PNG.
#include "tools/images/image.h"

#include <algorithm>
#include <cmath>

namespace images {

namespace {
uint8_t quantize(float v) {
  float c = std::clamp(v, 0.0f, 1.0f);
  return uint8_t(std::lround(c * 255.0f));
}
}  // namespace

std::vector<uint8_t> toRgba8(const Image& img) {
  std::vector<uint8_t> out(img.px.size() * 4);
  for (size_t i = 0; i < img.px.size(); ++i) {
    const Rgba& p = img.px[i];
    out[i * 4 + 0] = quantize(p.r);
    out[i * 4 + 1] = quantize(p.g);
    out[i * 4 + 2] = quantize(p.b);
    out[i * 4 + 3] = quantize(p.a);
  }
  return out;
}

}  // namespace images
