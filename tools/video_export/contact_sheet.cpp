// Laying out the contact sheet.
#include "tools/video_export/contact_sheet.h"

#include <algorithm>

namespace {
// Shrinks pictures and pastes them into a grid, left to right and top to bottom. makeContactSheet
// takes the cell shape from the first picture, has scaleDown bring each picture to that size and
// copies the result in row by row. Pixels are four bytes each and rows follow one another without
// padding, which the index arithmetic depends on.
constexpr int kGap = 4;
constexpr uint8_t kGround = 24;
}  // namespace

Picture scaleDown(const Picture& picture, int width, int height) {
  Picture out;
  out.width = width;
  out.height = height;
  out.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  for (int y = 0; y < height; ++y) {
    // Neighbouring targets share their edges, so shrinking counts each source row once: 10 rows
    // into 4 gives 0-2, 2-5, 5-7 and 7-10. The max keeps at least one row when enlarging, so n
    // below is never zero.
    int y0 = y * picture.height / height, y1 = std::max(y0 + 1, (y + 1) * picture.height / height);
    for (int x = 0; x < width; ++x) {
      int x0 = x * picture.width / width, x1 = std::max(x0 + 1, (x + 1) * picture.width / width);
      unsigned sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
          const uint8_t* p = &picture.rgba[(static_cast<size_t>(sy) * picture.width + sx) * 4];
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      }
      unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      uint8_t* q = &out.rgba[(static_cast<size_t>(y) * width + x) * 4];
      // Adding n / 2 rounds to nearest: a sum of 7 over 4 pixels gives 2, not 1.
      for (int c = 0; c < 4; ++c) q[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
    }
  }
  return out;
}

Picture makeContactSheet(const std::vector<const Picture*>& pictures, int cellWidth, int columns) {
  Picture sheet;
  if (pictures.empty() || columns <= 0) return sheet;
  const Picture& first = *pictures.front();
  // A 1920x1080 picture at width 240 gives 135. Later pictures of another aspect are stretched to
  // this cell.
  int cellHeight = std::max(1, cellWidth * first.height / std::max(1, first.width));
  int count = static_cast<int>(pictures.size());
  // Fewer pictures than columns narrow the sheet instead of leaving empty cells. Rows round up: 10
  // pictures in 8 columns take 2.
  int cols = std::min(columns, count);
  int rows = (count + cols - 1) / cols;
  sheet.width = kGap + cols * (cellWidth + kGap);
  sheet.height = kGap + rows * (cellHeight + kGap);
  sheet.rgba.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, kGround);
  // The fill above also set alpha to kGround; this makes the ground opaque.
  for (size_t i = 3; i < sheet.rgba.size(); i += 4) sheet.rgba[i] = 255;
  for (int k = 0; k < count; ++k) {
    Picture cell = scaleDown(*pictures[k], cellWidth, cellHeight);
    int left = kGap + (k % cols) * (cellWidth + kGap);
    int top = kGap + (k / cols) * (cellHeight + kGap);
    for (int y = 0; y < cellHeight; ++y) {
      const uint8_t* from = &cell.rgba[static_cast<size_t>(y) * cellWidth * 4];
      uint8_t* to = &sheet.rgba[(static_cast<size_t>(top + y) * sheet.width + left) * 4];
      std::copy(from, from + static_cast<size_t>(cellWidth) * 4, to);
    }
  }
  return sheet;
}
