// Painters of the two emissive layers. Every pattern is a function of the
// pixel position with whole numbers of repeats across the layer, which is
// what keeps the edges seamless under GL_REPEAT.
#include "tools/images/emissive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/images/noise.h"

namespace images {

namespace {

// Paints two opaque 1280x720 layers by adding light onto black, one pixel at a time. Each pixel
// loop passes the pixel's centre through a list of painters. A painter works out how much of its
// shape covers that point and adds a weighted colour, so painters share no state and could run in
// another order. Small helpers supply soft edges, coverage and repeats, and hashes of whole cell
// indices supply variation that stays the same from run to run. The readout layer first sets its
// text into three masks, one per colour, and then mixes them in the same loop.
constexpr float kPi = 3.14159265358979f;

struct Colour {
  float r, g, b;
};
constexpr Colour kWhite{1.0f, 1.0f, 1.0f};
constexpr Colour kCyan{0.25f, 0.78f, 1.0f};
constexpr Colour kWarm{1.0f, 0.70f, 0.40f};
constexpr Colour kCool{0.55f, 0.80f, 1.0f};
constexpr Colour kSignal{1.0f, 0.26f, 0.07f};
constexpr Colour kTeal{0.18f, 1.0f, 0.78f};
constexpr Colour kMagenta{0.95f, 0.20f, 0.75f};
constexpr Colour kAmber{1.0f, 0.62f, 0.18f};

float sat(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Smoothstep that also runs backwards: with e0 > e1 it falls as x grows, which callers use for
// trailing edges. smooth(160, 155, gap) is 1 up to 155 and 0 from 160. e0 and e1 must differ, as
// their difference is the divisor.
float smooth(float e0, float e1, float x) {
  float t = sat((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}
// Share of a one-pixel-wide interval centred on v that lies within [lo, hi], which antialiases
// edges. At pixel centres whole-number edges come out as exactly 0 or 1, while band(1.5, 0, 1.5)
// gives 0.5.
float band(float v, float lo, float hi) { return sat(std::min(v + 0.5f, hi) - std::max(v - 0.5f, lo)); }
// Position within a repeat of `period`, in [0, period).
float cycle(float v, float period) {
  // fmod keeps the sign of v, so -3 with a period of 64 stays -3 and has to be lifted to 61.
  float m = std::fmod(v, period);
  return m < 0 ? m + period : m;
}
Colour mix(Colour a, Colour b, float k) {
  return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k};
}
// Alpha is left alone and the sum is not clamped, so overlapping lights can exceed 1, as where the
// tube's white core lies on its cyan glow.
void add(Rgba& p, Colour c, float k) {
  p.r += c.r * k;
  p.g += c.g * k;
  p.b += c.b * k;
}
// Signed distance to a rounded rectangle with half extents hx, hy: negative inside, 0 on the
// outline, positive outside. With hx = 11 and radius 4, a point 11 px right of the centre gives qx
// = 4, hence 4 + 0 - 4 = 0.
float roundedBox(float x, float y, float cx, float cy, float hx, float hy, float radius) {
  float qx = std::fabs(x - cx) - (hx - radius), qy = std::fabs(y - cy) - (hy - radius);
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// ---- layer 3 bands -------------------------------------------------------

void tubeLight(Rgba& p, float x, float y) {
  float d = std::fabs(y - 32.0f);
  float gap = cycle(x, 160.0f);
  // Each 160 px segment fades in over its first 5 px and out over its last 5, leaving a dark
  // joint; eight segments fill the width.
  float segment = smooth(0, 5, gap) * smooth(160, 155, gap);
  add(p, kWhite, segment * smooth(3.5f, 1.0f, d));
  // The band cuts the glow to exact black outside rows 8 to 56. At the cut d is 24 and the glow is
  // already below 0.0001, so no edge shows.
  add(p, kCyan, segment * 0.8f * std::exp(-d * d / 60.0f) * band(y, 8, 56));
}

void windows(Rgba& p, float x, float y) {
  for (float top : {80.0f, 134.0f}) {
    int column = int(std::floor(x / 40.0f));
    int row = top < 100 ? 0 : 1;
    float cx = column * 40.0f + 20.0f, cy = top + 17.0f;
    float d = roundedBox(x, y, cx, cy, 11, 17, 4);
    float cover = sat(0.5f - d);
    if (cover <= 0) continue;
    // 1280 / 40 gives 32 columns, so the modulo closes the pattern at the seam. The last hash
    // argument differs between the two calls to keep colour and brightness unrelated.
    float pick = hash01(column % 32, row, 3);
    float level = 0.55f + 0.45f * hash01(column % 32, row, 4);
    Colour c = pick < 0.6f ? kWarm : pick < 0.85f ? kCool : Colour{0.05f, 0.05f, 0.06f};
    float interior = 0.65f + 0.35f * smooth(top, top + 34, y);  // lit floors read brighter low down
    float mullion = 1.0f - 0.8f * band(y, top + 11, top + 13);
    add(p, c, cover * level * interior * mullion);
  }
}

void dashes(Rgba& p, float x, float y) {
  float along = cycle(x, 64.0f);
  // Lit for 40 px of each 64, with 4 px ramps at both ends; 64 goes into 1280 twenty times.
  float lit = smooth(0, 4, along) * smooth(40, 36, along);
  float d = std::fabs(y - 216.0f);
  add(p, kSignal, lit * smooth(9, 6, d));
  add(p, kWhite, 0.6f * lit * smooth(3, 1, d));
}

void chevrons(Rgba& p, float x, float y) {
  float cy = 296.0f;
  float dy = std::fabs(y - cy);
  if (dy > 40) return;
  // Adding dy shifts the stroke left as it leaves the centre row, which forms the point. Near the
  // right edge x + dy passes 1280, but 20 whole periods fit there, so it meets the left edge.
  float along = cycle(x + dy, 64.0f);  // a ">" pointing to +x
  float stroke = smooth(0, 2, along) * smooth(14, 12, along) * smooth(40, 37, dy);
  // Twenty periods make five full runs of four, so the brightness steps also close at the seam.
  // Step 0 is cyan at 0.35 and step 3 is white at 1.
  float step = float(int(std::floor((x + dy) / 64.0f)) & 3);  // brightness steps along a run of four
  add(p, mix(kCyan, kWhite, step / 3.0f), stroke * (0.35f + 0.65f * step / 3.0f));
}

void dotMatrix(Rgba& p, float x, float y) {
  if (y < 360 || y >= 472) return;
  float cx = std::floor(x / 8.0f) * 8.0f + 4.0f, cy = std::floor(y / 8.0f) * 8.0f + 4.0f;
  float d = std::hypot(x - cx, y - cy);
  // Dots are full up to 1.6 px from the centre of their 8 px cell and gone at 2.6 px.
  float dot = sat(2.6f - d);
  int ix = int(cx / 8.0f) % 160, iy = int(cy / 8.0f);
  // Whole cycles, five across the 160 columns and one down the 14 rows, make a diagonal wave that
  // meets itself at the side edges. Changing 5 to a fraction would break the seam.
  float sweep = 0.5f + 0.5f * std::sin(2.0f * kPi * (ix / 160.0f * 5.0f + iy / 14.0f));
  float level = 0.12f + 0.88f * sweep * sweep * (0.7f + 0.3f * hash01(ix, iy, 11));
  add(p, kTeal, dot * level);
}

void levelBars(Rgba& p, float x, float y) {
  if (y < 488 || y >= 616) return;
  int bar = int(std::floor(x / 16.0f)) % 80;
  float inBar = band(cycle(x, 16.0f), 2, 14);
  float fromBase = 616.0f - y;  // bars rise from the band's bottom
  // For a hash in [0, 1] the height stays between 24 and 124 px, inside the 128 px band.
  float heightPx = 24.0f + 100.0f * hash01(bar, 0, 21) * (0.6f + 0.4f * std::sin(bar * 0.31f));
  // Each 8 px cell has a 2 px gap below 6 lit pixels, so a bar reads as stacked blocks.
  float cell = band(cycle(fromBase, 8.0f), 2, 8);
  float lit = inBar * cell * band(fromBase, 0, heightPx);
  add(p, mix(kMagenta, kCyan, sat(fromBase / 128.0f)), lit * 0.9f);
}

void pinstripes(Rgba& p, float x, float y) {
  // Two full swells across the width, between 0.1 and 1 in brightness.
  float swell = 0.55f + 0.45f * std::sin(2.0f * kPi * x / 640.0f);
  for (float line : {652.0f, 692.0f}) add(p, kCool, swell * band(y, line - 1, line + 1));
  float tick = band(cycle(x, 32.0f), 0, 2) * band(y, 662, 682);
  add(p, kCool, 0.5f * tick * swell);
}

// ---- layer 4 columns -------------------------------------------------------

constexpr int kRepeat = kHeight;  // everything below repeats every 720 rows

void barGraph(Rgba& p, float x, float y) {
  if (x < 432 || x >= 720) return;
  int row = int(std::floor(y / 12.0f)) % (kRepeat / 12);
  float inRow = band(cycle(y, 12.0f), 2, 10);
  // Lengths run from 40 to 280 px for a hash in [0, 1], which fits the 288 px panel; the last 14
  // px blend to white.
  float length = 40.0f + 240.0f * hash01(row, 0, 41);
  float along = x - 432.0f;
  float lit = inRow * band(along, 0, length);
  float tip = smooth(length - 14, length, along);
  add(p, mix(kCyan, kWhite, tip), lit * (0.45f + 0.55f * tip));
  add(p, kCyan, 0.12f * inRow * band(cycle(along, 24.0f), 0, 1));  // scale ticks
}

float traceX(float y) {
  // Each harmonic completes whole cycles in 720 rows, so the curve closes on itself. The
  // amplitudes add up to 70, which keeps it between x = 802 and 942, inside the panel that trace()
  // paints.
  float s = 0.0f;
  const int harmonics[] = {2, 5, 9, 14};
  const float amplitude[] = {38, 18, 9, 5};
  for (int i = 0; i < 4; ++i) s += amplitude[i] * std::sin(2.0f * kPi * harmonics[i] * y / kRepeat + i * 1.7f);
  return 872.0f + s;
}

void trace(Rgba& p, float x, float y) {
  if (x < 744 || x >= 1000) return;
  // max rather than a sum keeps grid crossings as dim as the lines. 720 / 48 = 15 rows, so the
  // grid repeats too.
  float grid = std::max(band(cycle(y, 48.0f), 0, 1), band(cycle(x - 744, 64.0f), 0, 1));
  add(p, kTeal, 0.10f * grid);
  // Distance to the curve along x, corrected for its slope.
  float slope = (traceX(y + 0.5f) - traceX(y - 0.5f));
  // Dividing by the slope term keeps the line evenly thick where it runs sideways: at slope 1, a
  // horizontal gap of 2 px counts as 1.41.
  float d = std::fabs(x - traceX(y)) / std::sqrt(1.0f + slope * slope);
  add(p, kWhite, smooth(1.6f, 0.4f, d));
  add(p, kTeal, 0.7f * std::exp(-d * d / 18.0f));
}

// Square status lamps beside the tape, one row every 24 pixels.
void statusLamps(Rgba& p, float x, float y) {
  if (x < 1176 || x >= 1256) return;
  int row = int(std::floor(y / 24.0f)) % (kRepeat / 24);
  int column = int(std::floor((x - 1176) / 20.0f));
  // A 12 px square lamp in each cell of 20 by 24 px, four columns wide and 30 rows per repeat.
  float lamp = band(cycle(x - 1176, 20.0f), 4, 16) * band(cycle(y, 24.0f), 6, 18);
  float pick = hash01(row, column, 61);
  Colour c = pick < 0.5f ? kTeal : pick < 0.7f ? kAmber : pick < 0.8f ? kSignal : Colour{0.06f, 0.08f, 0.1f};
  add(p, c, lamp * (0.6f + 0.4f * hash01(row, column, 62)));
}

void headingTape(Rgba& p, float x, float y) {
  if (x < 1024 || x >= 1256) return;
  float phase = cycle(y, 12.0f);
  // True only in the first pixel row after a multiple of 60, so every fifth tick gets the long,
  // bright stroke there.
  bool major = cycle(y, 60.0f) < 1.0f;
  float len = major ? 40.0f : 18.0f;
  float tick = band(phase, 0, 1.5f) * band(x, 1040, 1040 + len);
  add(p, kCool, tick * (major ? 1.0f : 0.55f));
  add(p, kAmber, band(x, 1028, 1031));  // the tape's spine
}

// Draws a line three times so text cut by the top or bottom edge continues
// on the other side.
void drawWrapped(FontLibrary& fonts, Mask& mask, const TextStyle& style, const std::string& text, float x,
                 float baseline, Align align) {
  // The shifted copies lie mostly outside the mask, so Mask::cover has to accept coordinates
  // beyond its edges.
  for (int shift : {-kRepeat, 0, kRepeat}) fonts.draw(mask, style, text, x, baseline + shift, align);
}

}  // namespace

FontSpec readoutFont() { return FontSpec{"Liberation Mono", "Regular", "fonts-liberation2"}; }

Image lightStripLayer() {
  Image img(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      Rgba p{0, 0, 0, 1};
      // Sampling at pixel centres lets whole-number band edges fall between pixels and stay crisp.
      float fx = x + 0.5f, fy = y + 0.5f;
      tubeLight(p, fx, fy);
      windows(p, fx, fy);
      dashes(p, fx, fy);
      chevrons(p, fx, fy);
      dotMatrix(p, fx, fy);
      levelBars(p, fx, fy);
      pinstripes(p, fx, fy);
      img.at(x, y) = p;
    }
  return img;
}

Image readoutLayer(FontLibrary& fonts) {
  TextStyle mono{readoutFont(), 14.0f, 0.02f, nullptr};
  TextStyle tape{readoutFont(), 15.0f, 0.10f, nullptr};
  Mask labels(kWidth, kHeight), values(kWidth, kHeight), headings(kWidth, kHeight);
  static const char* const kNames[] = {"THR", "VEL", "ALT", "HDG", "PWR", "TMP", "FLX", "GYR", "CAP", "ION"};
  for (int line = 0; line < kRepeat / 24; ++line) {
    float baseline = line * 24.0f + 17.0f;
    char address[16], reading[48];
    std::snprintf(address, sizeof address, "%04X", unsigned(hash3(line, 0, 51) & 0xFFFF));
    float v = hash01(line, 1, 51) * 999.9f;
    unsigned flags = hash3(line, 2, 51) & 0xFF;
    std::snprintf(reading, sizeof reading, "%05.1f  %02X  %c%c", v, flags, "ABCDEF"[line % 6],
                  "0123456789"[(line * 7) % 10]);
    drawWrapped(fonts, labels, mono, address, 24, baseline, Align::Left);
    drawWrapped(fonts, labels, mono, kNames[line % 10], 90, baseline, Align::Left);
    drawWrapped(fonts, values, mono, reading, 150, baseline, Align::Left);
  }
  for (int mark = 0; mark < kRepeat / 60; ++mark) {
    char label[8];
    // Twelve marks count 00, 03 up to 33; the next would be 36, which is 00 again, so the
    // numbering continues across the seam.
    std::snprintf(label, sizeof label, "%02d", (mark * 3) % 36);
    drawWrapped(fonts, headings, tape, label, 1092, mark * 60.0f + 5.5f, Align::Left);
  }

  Image img(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      Rgba p{0, 0, 0, 1};
      float fx = x + 0.5f, fy = y + 0.5f;
      add(p, kCyan, 0.55f * labels.at(x, y));
      add(p, kAmber, values.at(x, y));
      add(p, kWhite, headings.at(x, y));
      barGraph(p, fx, fy);
      trace(p, fx, fy);
      headingTape(p, fx, fy);
      statusLamps(p, fx, fy);
      // Faint one-pixel rules stand in the gaps between the panels.
      for (float rule : {420.0f, 732.0f, 1012.0f}) add(p, kCyan, 0.18f * band(fx, rule, rule + 1));
      img.at(x, y) = p;
    }
  return img;
}

}  // namespace images
