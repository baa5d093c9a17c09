// Region painters of the hull atlas and the markings laid over them.
//
// Sections: brush helpers; the palette the painters use; one painter per
// region (fuselage, wing, wing_under, nacelle, fin, decals); markings and
// stripes; placing regions and their gutters on the canvas; layer output.
// Painters work in the region's own pixel coordinates scaled to a reference
// size, so the layout table may resize a region without breaking its design.
#include "tools/images/hull_paint.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/images/noise.h"

namespace images {

namespace {

// ---- brush helpers -------------------------------------------------------

float sat(float v) { return std::clamp(v, 0.0f, 1.0f); }
float smooth(float e0, float e1, float x) {
  float t = sat((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}
// Coverage of the band [lo, hi] over the pixel centred at v (box filter).
float band(float v, float lo, float hi) { return sat(std::min(v + 0.5f, hi) - std::max(v - 0.5f, lo)); }
// Coverage from a signed distance (negative inside).
float inside(float signedDistance) { return sat(0.5f - signedDistance); }
float nearest(float v, const std::vector<float>& marks) {
  float d = 1e9f;
  for (float m : marks) d = std::min(d, std::fabs(v - m));
  return d;
}
// Signed distance to the outline of a rounded rectangle.
float roundedBox(float x, float y, float x0, float y0, float x1, float y1, float radius) {
  float cx = 0.5f * (x0 + x1), cy = 0.5f * (y0 + y1);
  float qx = std::fabs(x - cx) - (0.5f * (x1 - x0) - radius);
  float qy = std::fabs(y - cy) - (0.5f * (y1 - y0) - radius);
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

void lay(HullTexel& t, const Material& m, float cover) {
  if (cover <= 0) return;
  t.r += (m.r - t.r) * cover;
  t.g += (m.g - t.g) * cover;
  t.b += (m.b - t.b) * cover;
  t.metallic += (m.metallic - t.metallic) * cover;
  t.roughness += (m.roughness - t.roughness) * cover;
}
void darken(HullTexel& t, float amount) {
  float k = 1.0f - sat(amount);
  t.r *= k;
  t.g *= k;
  t.b *= k;
}
// A panel seam: a V groove of the given depth, dark and matte inside, with
// a faint grime halo where dirt gathers along it.
void seam(HullTexel& t, float distance, float depth = 1.2f) {
  float g = smooth(1.6f, 0.0f, distance);
  t.height -= depth * g;
  darken(t, 0.6f * g + 0.07f * smooth(6.0f, 1.5f, distance));
  t.roughness += (0.8f - t.roughness) * g;
}
// A domed rivet head.
void rivet(HullTexel& t, float distance, float radius = 1.7f) {
  float q = sat(1.0f - (distance * distance) / (radius * radius));
  t.height += 0.6f * std::sqrt(q);
  darken(t, 0.25f * smooth(radius + 0.8f, radius, distance) * (1.0f - q));
}
// Rivets every `pitch` along a line, `offset` to each side of it.
float rivetLine(float along, float across, float pitch, float offset) {
  float a = along - pitch * std::round(along / pitch);
  float c = std::min(std::fabs(across - offset), std::fabs(across + offset));
  return std::sqrt(a * a + c * c);
}

// ---- palette ---------------------------------------------------------------

struct Palette {
  Material ceramic, graphite, gunmetal, orange, polished, temperStraw, temperViolet, temperBlue, soot, warning;
  explicit Palette(const HullAtlas& a)
      : ceramic(a.material("ceramic")), graphite(a.material("graphite")), gunmetal(a.material("gunmetal")),
        orange(a.material("orange")), polished(a.material("polished")),
        temperStraw(a.material("temper_straw")), temperViolet(a.material("temper_violet")),
        temperBlue(a.material("temper_blue")), soot(a.material("soot")),
        warning(a.material("warning")) {}
};

struct PaintContext {
  const Region& region;
  const Palette& p;
  float x, y;  // texel centre in reference units
  float sx, sy;  // reference units per region pixel
};

using Painter = void (*)(HullTexel&, const PaintContext&);

// ---- fuselage: length along x (nose at the left), circumference along y,
// dorsal spine on the middle row, keel on the top and bottom rows (wraps).
// Reference size 792 x 392.

struct Band {
  float lo, hi;
  std::vector<float> stations;
};
const std::vector<Band> kFuselageBands = {
    {0, 8, {}},
    {8, 58, {96, 200, 330, 440, 560, 690}},
    {58, 104, {130, 260, 400, 520, 640, 720}},
    {104, 142, {96, 210, 330, 470, 600, 720}},
    {142, 170, {150, 300, 450, 600, 720}},
    {170, 196, {120, 260, 400, 540, 680}},
};

void paintFuselage(HullTexel& t, const PaintContext& c) {
  const Palette& p = c.p;
  const float x = c.x, half = 196.0f;
  const float dy = std::fabs(c.y - half);  // 0 on the spine, 196 at the keel
  const bool port = c.y < half;
  lay(t, p.ceramic, 1);

  // Livery: a dark belly below a fine orange pinstripe, a bold flank stripe
  // that ends in a raked cut, a thin echo under it, a gunmetal spine.
  lay(t, p.graphite, band(dy, 142, 1000));
  lay(t, p.orange, band(dy, 135.5f, 138.0f));
  float rake = 1.1f;
  float stripeEnd = 470.0f - (dy - 74.0f) * rake;
  lay(t, p.orange, band(dy, 74, 94) * inside((x - stripeEnd) / std::sqrt(1 + rake * rake)) * band(x, 30, 1e4f));
  float echoEnd = 505.0f - (dy - 98.0f) * rake;
  lay(t, p.orange, band(dy, 98, 101.5f) * inside((x - echoEnd) / std::sqrt(1 + rake * rake)) * band(x, 30, 1e4f));
  lay(t, p.gunmetal, band(dy, -1, 8));

  // Nose cap and tail ring hide the poles of the loft.
  lay(t, p.graphite, band(x, -10, 28));
  lay(t, p.gunmetal, band(x, 764, 900));

  // Panels: staggered stations per band; some panels sit a little lower,
  // every panel has its own slight tint.
  float panelDist = 1e9f;
  for (size_t i = 0; i < kFuselageBands.size(); ++i) {
    const Band& b = kFuselageBands[i];
    if (dy < b.lo || dy >= b.hi) continue;
    int station = 0;
    for (float s : b.stations) station += x > s;
    float h = hash01(int(i) * 2 + port, station, 17);
    if (h < 0.3f && x > 28 && x < 764) t.height -= 0.35f;
    darken(t, (h - 0.5f) * 0.06f);
    if (!b.stations.empty()) panelDist = std::min(panelDist, nearest(x, b.stations));
  }
  float longitudinal = nearest(dy, {8, 58, 104, 142, 170, 195.5f});
  seam(t, std::min({panelDist, longitudinal, std::fabs(x - 28), std::fabs(x - 764)}));

  // Rivets along the belly seams.
  if (dy > 142) {
    for (float line : {142.0f, 170.0f}) rivet(t, rivetLine(x, dy - line, 11, 4.5f));
  }
  // Access hatches on the upper flanks and a small one low on the side.
  float hatch = std::fabs(roundedBox(x, dy, 228, 16, 300, 50, 5));
  seam(t, hatch, 1.0f);
  seam(t, std::fabs(roundedBox(x, dy, 596, 112, 640, 134, 3)), 0.9f);
  rivet(t, std::hypot(x - 234, dy - 33), 1.9f);  // latch
  // A grille of vents across the spine near the tail.
  if (x > 612 && x < 692 && dy < 22) {
    float slot = std::fabs(std::fmod(x - 612, 10.0f) - 5.0f);
    float g = smooth(2.4f, 1.2f, slot) * smooth(22, 19, dy);
    lay(t, p.graphite, 0.7f * g);
    t.height -= 1.6f * g;
  }
  // Heat and soot from the thrusters over the last stretch.
  float heat = smooth(690, 792, x) * (0.55f + 0.45f * fbm(x, c.y, 24.5f, 0, 16, 3, 5));
  lay(t, p.soot, 0.8f * heat);
}

// ---- wing (top face): root at the left, tip at the right, leading edge at
// the top, trailing edge at the bottom. Reference size 472 x 232.
void paintWing(HullTexel& t, const PaintContext& c) {
  const Palette& p = c.p;
  const float x = c.x, y = c.y;
  lay(t, p.ceramic, 1);
  lay(t, p.gunmetal, band(y, -10, 26));
  lay(t, p.orange, band(x, 418, 1000));
  lay(t, p.graphite, band(x, 410, 413.5f));
  float seams = std::min({std::fabs(y - 26), std::fabs(y - 96), std::fabs(x - 418)});
  if (y > 26 && y < 178) seams = std::min(seams, nearest(x, {150, 300}));
  seams = std::min(seams, std::fabs(y - 178));
  if (y > 178) {
    seams = std::min(seams, nearest(x, {170, 330}));
    t.height -= 0.3f;  // the flap sits a touch below the wing box
  }
  seam(t, seams);
  if (x < 406) {
    for (float spar : {60.0f, 150.0f}) rivet(t, rivetLine(x, y - spar, 14, 0));
  }
  rivet(t, rivetLine(x, y - 13, 12, 0));  // along the leading-edge strip
}

// ---- wing (bottom face): same orientation as the top face.
// Reference size 472 x 152.
void paintWingUnder(HullTexel& t, const PaintContext& c) {
  const Palette& p = c.p;
  const float x = c.x, y = c.y;
  lay(t, p.graphite, 1);
  lay(t, p.orange, band(x, 430, 1000));
  float seams = std::min(nearest(x, {118, 236, 354, 430}), std::fabs(y - 76));
  seam(t, seams);
  for (float line : {118.0f, 236.0f, 354.0f}) rivet(t, rivetLine(y, x - line, 12, 4.5f));
  rivet(t, rivetLine(x, y - 76, 12, 4.5f));
  seam(t, std::fabs(roundedBox(x, y, 268, 96, 330, 136, 4)), 0.9f);
  darken(t, 0.05f * fbm(x, y, 32, 0, 0, 3, 9));
}

// ---- nacelle: circumference along x (wraps), intake at the top, nozzle
// rim at the bottom. Reference size 632 x 312.
void paintNacelle(HullTexel& t, const PaintContext& c) {
  const Palette& p = c.p;
  const float x = c.x, y = c.y;
  const float ribPitch = 632.0f / 16.0f;
  lay(t, p.gunmetal, 1);
  lay(t, p.polished, band(y, -10, 20));
  // Intake warning band; its stripes repeat a whole number of times around.
  const float stripe = 632.0f / 24.0f;
  float phase = std::fmod(x + y + 1000 * stripe, stripe) / stripe;
  float yellow = band(phase * stripe, 0, stripe * 0.5f);
  lay(t, p.warning, band(y, 28, 48) * yellow);
  lay(t, p.graphite, band(y, 28, 48) * (1 - yellow));
  // Brushed metal: fine streaks along the nacelle's length.
  float brushed = fbm(x, y * 0.08f, 4, 632 / 4, 0, 2, 33);
  darken(t, 0.12f * (brushed - 0.5f));
  t.roughness += 0.10f * (brushed - 0.5f);
  // Raised ribs, lighter and smoother than the skin, with rivets beside them,
  // and ceramic cowl panels between them: pale panels read under any light,
  // where bare metal shows only what it reflects.
  float rib = std::fabs(std::fmod(x, ribPitch) - ribPitch * 0.5f);
  lay(t, p.ceramic, band(y, 62, 230) * smooth(4.0f, 5.5f, rib));
  if (y > 56 && y < 236) {
    float r = sat(1.0f - rib / 4.0f);
    t.height += 1.4f * std::sqrt(r);
    lay(t, p.polished, 0.35f * r);
    darken(t, 0.18f * smooth(4.0f, 7.0f, rib) * smooth(10.0f, 7.0f, rib));  // shadowed foot of the rib
    rivet(t, rivetLine(y, rib, 24, 9.0f));
  }
  seam(t, nearest(y, {24, 56, 140, 236, 300}));
  // Temper colours of the hot end, straw to violet to blue towards the rim.
  float heat = smooth(236, 300, y);
  Material temper = p.temperStraw;
  auto mix = [](const Material& a, const Material& b, float k) {
    Material m = a;
    m.r += (b.r - a.r) * k;
    m.g += (b.g - a.g) * k;
    m.b += (b.b - a.b) * k;
    m.metallic += (b.metallic - a.metallic) * k;
    m.roughness += (b.roughness - a.roughness) * k;
    return m;
  };
  temper = mix(mix(p.temperStraw, p.temperViolet, smooth(0.0f, 0.55f, heat)), p.temperBlue, smooth(0.45f, 1.0f, heat));
  float streak = fbm(x, y * 0.15f, 8, 632 / 8, 0, 2, 31);
  lay(t, temper, smooth(236, 250, y) * (0.85f + 0.15f * streak));
  lay(t, p.polished, band(y, 300, 400) * 0.6f);
}

// ---- fin: chord along x (leading edge at the left), span along y with the
// tip at the top and the root at the bottom. Reference size 312 x 312.
void paintFin(HullTexel& t, const PaintContext& c) {
  const Palette& p = c.p;
  const float x = c.x, y = c.y;
  lay(t, p.ceramic, 1);
  float cut = 46.0f + 0.18f * x;
  lay(t, p.orange, inside(y - cut));
  lay(t, p.graphite, band(y, cut + 3, cut + 6));
  lay(t, p.gunmetal, band(x, -10, 22));
  float seams = std::min({std::fabs(x - 22), std::fabs(y - 130), std::fabs(y - 240), std::fabs(y - 300)});
  if (y > cut) seams = std::min(seams, std::fabs(x - 190));
  seam(t, seams);
  rivet(t, rivetLine(x, y - 300, 12, 5));
  rivet(t, rivetLine(y, x - 11, 12, 0));
}

// ---- decals: a sheet of ceramic for the markings of the table.
void paintDecals(HullTexel& t, const PaintContext& c) {
  lay(t, c.p.ceramic, 1);
  seam(t, std::fabs(roundedBox(c.x, c.y, 6, 6, 306, 306, 8)), 0.6f);
}

struct PainterEntry {
  const char* region;
  Painter paint;
  float refWidth, refHeight;
};
const PainterEntry kPainters[] = {
    {"fuselage", paintFuselage, 792, 392}, {"wing", paintWing, 472, 232},
    {"wing_under", paintWingUnder, 472, 152}, {"nacelle", paintNacelle, 632, 312},
    {"fin", paintFin, 312, 312},           {"decals", paintDecals, 312, 312},
};

// ---- markings and stripes ---------------------------------------------------

void applyMarks(std::vector<HullTexel>& local, const Region& r, const HullAtlas& atlas, FontLibrary& fonts) {
  for (const HullMark& m : atlas.marks) {
    if (m.region != r.name) continue;
    Mask mask(r.width(), r.height());
    fonts.draw(mask, m.style, m.text, m.x, m.baseline, m.align);
    const Material& mat = atlas.material(m.material);
    for (int y = 0; y < r.height(); ++y)
      for (int x = 0; x < r.width(); ++x) {
        float a = mask.at(x, y);
        HullTexel& t = local[size_t(y) * size_t(r.width()) + size_t(x)];
        lay(t, mat, a);
        t.height += 0.12f * a;  // the paint's own thickness
      }
  }
  for (const HullStripes& s : atlas.stripes) {
    if (s.region != r.name) continue;
    const Material& a = atlas.material(s.first);
    const Material& b = atlas.material(s.second);
    for (int y = 0; y < r.height(); ++y)
      for (int x = 0; x < r.width(); ++x) {
        float px = x + 0.5f, py = y + 0.5f;
        float cover = band(px, s.x0, s.x1) * band(py, s.y0, s.y1);
        if (cover <= 0) continue;
        float phase = std::fmod(px + py + 1000 * s.period, s.period);
        float first = band(phase, 0, s.period * 0.5f) + band(phase, s.period, s.period * 1.5f);
        HullTexel& t = local[size_t(y) * size_t(r.width()) + size_t(x)];
        lay(t, a, cover * first);
        lay(t, b, cover * (1 - first));
        t.height += 0.12f * cover;
      }
  }
}

// ---- weathering: faint, broad variation of colour and gloss over every
// region, so reflections break up like on a real skin. The noise repeats
// along the axis a region wraps on.

void weather(std::vector<HullTexel>& local, const Region& r) {
  auto cells = [](int size) { return std::max(1, int(std::lround(size / 48.0f))); };
  int cx = cells(r.width()), cy = cells(r.height());
  float cell = float(r.width()) / float(cx);
  float cellY = float(r.height()) / float(cy);
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x) {
      // Square lattice cells: stretch y so both axes hold whole cells.
      float nx = x + 0.5f, ny = (y + 0.5f) * cell / cellY;
      float n = fbm(nx, ny, cell, r.wrap == Wrap::X ? cx : 0, r.wrap == Wrap::Y ? cy : 0, 3, 77);
      float m = fbm(nx, ny, cell * 0.5f, r.wrap == Wrap::X ? cx * 2 : 0, r.wrap == Wrap::Y ? cy * 2 : 0, 2, 78);
      HullTexel& t = local[size_t(y) * size_t(r.width()) + size_t(x)];
      darken(t, 0.05f * (n - 0.5f));
      t.roughness += 0.10f * (m - 0.5f) * (1.0f - 0.5f * t.metallic);
    }
}

// ---- canvas placement ---------------------------------------------------------

int wrapOrClamp(int v, int size, bool wraps) {
  if (wraps) return ((v % size) + size) % size;
  return std::clamp(v, 0, size - 1);
}

void placeRegion(HullCanvas& canvas, const Region& r, const std::vector<HullTexel>& local) {
  for (int y = r.y0 - kGutterPx; y < r.y1 + kGutterPx; ++y)
    for (int x = r.x0 - kGutterPx; x < r.x1 + kGutterPx; ++x) {
      int lx = wrapOrClamp(x - r.x0, r.width(), r.wrap == Wrap::X);
      int ly = wrapOrClamp(y - r.y0, r.height(), r.wrap == Wrap::Y);
      canvas.at(x, y) = local[size_t(ly) * size_t(r.width()) + size_t(lx)];
    }
}

}  // namespace

HullCanvas paintHull(const HullAtlas& atlas, FontLibrary& fonts) {
  Palette palette(atlas);
  HullCanvas canvas(kWidth, kHeight);
  // Texels no region covers read as plain ceramic with a flat normal.
  for (HullTexel& t : canvas.texels) lay(t, palette.ceramic, 1);

  for (const PainterEntry& entry : kPainters) {
    const Region& r = atlas.region(entry.region);
    std::vector<HullTexel> local(size_t(r.width()) * size_t(r.height()));
    PaintContext ctx{r, palette, 0, 0, entry.refWidth / float(r.width()), entry.refHeight / float(r.height())};
    for (int y = 0; y < r.height(); ++y)
      for (int x = 0; x < r.width(); ++x) {
        ctx.x = (x + 0.5f) * ctx.sx;
        ctx.y = (y + 0.5f) * ctx.sy;
        HullTexel& t = local[size_t(y) * size_t(r.width()) + size_t(x)];
        entry.paint(t, ctx);
      }
    applyMarks(local, r, atlas, fonts);
    weather(local, r);
    for (HullTexel& t : local) t.roughness = std::clamp(t.roughness, 0.08f, 0.95f);
    placeRegion(canvas, r, local);
  }
  for (const Region& r : atlas.regions) {
    bool painted = false;
    for (const PainterEntry& entry : kPainters) painted = painted || r.name == entry.region;
    if (!painted) throw std::runtime_error("hull atlas: no painter for region '" + r.name + "'");
  }
  return canvas;
}

Image baseColourLayer(const HullCanvas& canvas) {
  Image img(canvas.width, canvas.height);
  for (size_t i = 0; i < canvas.texels.size(); ++i) {
    const HullTexel& t = canvas.texels[i];
    img.px[i] = {t.r, t.g, t.b, 1.0f};
  }
  return img;
}

Image materialLayer(const HullCanvas& canvas) {
  Image img(canvas.width, canvas.height);
  for (size_t i = 0; i < canvas.texels.size(); ++i) {
    const HullTexel& t = canvas.texels[i];
    img.px[i] = {t.metallic, std::clamp(t.roughness, 0.08f, 0.95f), 0.0f, 1.0f};
  }
  return img;
}

}  // namespace images
