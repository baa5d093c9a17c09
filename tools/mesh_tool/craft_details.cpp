// The thruster nozzle and the emissive strips and readouts.
#include <algorithm>
#include <functional>

#include "tools/mesh_tool/craft_parts.h"
#include "tools/mesh_tool/craft_shape.h"

namespace craft {
namespace {

enum Group { NOZZLE_OUTER = 20, NOZZLE_LIP, NOZZLE_INNER, NOZZLE_FLOOR, NOZZLE_SPIKE, STRIP, READOUT, NOZZLE_BAND };

constexpr float kNozzleExit = 2.85f, kNozzleThroat = 0.6f;

// A profile (r, z) of b in 0..1 turned about the z axis. Its outward side is
// on the left of the direction of travel in the (r, z) plane: a profile
// climbing in z faces away from the axis.
void revolve(PartBuilder& part, const std::function<void(float b, float& r, float& z)>& profile, int rows, int group) {
  const auto point = [profile](float a, float b) {
    float r = 0, z = 0;
    profile(b, r, z);
    const float phi = 2 * kPi * a;
    return V3{r * std::cos(phi), r * std::sin(phi), z};
  };
  GridSpec g;
  g.columns = 48;
  g.rows = rows;
  g.position = point;
  g.outward = [profile](float a, float b) {
    float r0 = 0, z0 = 0, r1 = 0, z1 = 0;
    profile(std::max(b - 0.01f, 0.0f), r0, z0);
    profile(std::min(b + 0.01f, 1.0f), r1, z1);
    const float phi = 2 * kPi * a, nr = z1 - z0, nz = -(r1 - r0);
    return V3{nr * std::cos(phi), nr * std::sin(phi), nz};
  };
  g.smoothingGroup = group;
  part.addGrid(g);
}

// Texture coordinates of layer 3 rows y0..y1 (PNG rows, y down).
UvRect layerRows(float u1, float y0, float y1) { return UvRect{0, u1, 1 - y1 / 720.0f, 1 - y0 / 720.0f}; }

}  // namespace

void addNozzle(PartBuilder& nozzle) {
  // The hot rim, the inner wall narrowing to the throat, the throat floor
  // and the spike: everything that glows. The outer bell is its own node.
  revolve(
      nozzle, [](float b, float& r, float& z) {
        const float angle = kPi * b;
        r = 1.22f + 0.06f * std::cos(angle);
        z = kNozzleExit + 0.06f * std::sin(angle);
      },
      6, NOZZLE_LIP);
  revolve(
      nozzle, [](float b, float& r, float& z) {
        z = kNozzleExit - b * (kNozzleExit - kNozzleThroat);
        r = 0.64f + 0.52f * std::pow(1 - b, 1.4f);
      },
      16, NOZZLE_INNER);
  revolve(
      nozzle, [](float b, float& r, float& z) {
        z = kNozzleThroat;
        r = 0.64f - b * 0.22f;
      },
      2, NOZZLE_FLOOR);
  revolve(
      nozzle, [](float b, float& r, float& z) {
        r = 0.42f * (1 - b);
        z = kNozzleThroat + 1.3f * std::pow(b, 0.8f);
      },
      10, NOZZLE_SPIKE);
}

namespace {
float bellRadius(float z) { return 1.05f + 0.23f * std::pow(z / kNozzleExit, 1.6f); }
}  // namespace

void addNozzleBell(PartBuilder& bell) {
  revolve(
      bell, [](float b, float& r, float& z) {
        z = b * kNozzleExit;
        r = bellRadius(z);
      },
      14, NOZZLE_OUTER);
  // Raised cooling bands round the bell, and a heavier collar where it
  // meets the nacelle.
  struct Band {
    float z, halfWidth, height;
  };
  const Band bands[] = {{0.16f, 0.16f, 0.07f}, {0.95f, 0.05f, 0.035f}, {1.55f, 0.05f, 0.035f}, {2.15f, 0.05f, 0.035f}};
  int group = NOZZLE_BAND;
  for (const Band& band : bands) {
    revolve(
        bell, [band](float b, float& r, float& z) {
          const float angle = kPi * b;
          z = band.z - band.halfWidth * std::cos(angle);
          r = bellRadius(z) - 0.01f + band.height * std::sin(angle);
        },
        6, group++);
  }
}

void addFlankStrips(PartBuilder& strips) {
  const float t0 = 0.3f, t1 = 0.86f, spread = 0.12f;
  const float length = hullZ(t1) - hullZ(t0);
  for (float centre : {kPi / 2, 3 * kPi / 2}) {
    GridSpec g;
    g.columns = 40;
    g.rows = 1;
    g.position = [=](float a, float b) {
      const float t = t0 + a * (t1 - t0), theta = centre + (b - 0.5f) * spread;
      return hullPoint(t, theta) + hullNormal(t, theta) * 0.006f;
    };
    g.outward = [=](float a, float) { return hullNormal(t0 + a * (t1 - t0), centre); };
    // The segmented tube light, 8 segments per 160 texels, one every 0.4.
    g.uv = layerRows(length / 0.4f * 0.125f, 8, 56);
    g.smoothingGroup = STRIP;
    strips.addGrid(g);
  }
}

void addNacelleRings(PartBuilder& strips) {
  // A band of tube light round each nacelle, forward of its end plate: the
  // nacelles' outline reads in the dark from every side.
  const float z0 = 1.2f, z1 = 1.27f;
  for (float side : {-1.0f, 1.0f}) {
    const float cx = side * kNacelleX;
    GridSpec g;
    g.columns = 48;
    g.rows = 1;
    g.position = [=](float a, float b) {
      const float phi = 2 * kPi * a, z = z0 + b * (z1 - z0), r = nacelleRadius(z) + 0.008f;
      return V3{cx + r * std::sin(phi), r * std::cos(phi), z};
    };
    g.outward = [](float a, float) { return V3{std::sin(2 * kPi * a), std::cos(2 * kPi * a), 0}; };
    // Six whole repeats of the segmented band round the circumference.
    g.uv = layerRows(0.75f, 8, 56);
    g.smoothingGroup = STRIP + 2;
    strips.addGrid(g);
  }
}

void addReadouts(PartBuilder& readouts) {
  // Forward of the arm roots, on the upper outer quarter of each nacelle.
  const float z0 = -0.5f, z1 = 0.08f, halfAngle = 0.24f;
  for (float side : {-1.0f, 1.0f}) {
    const float cx = side * kNacelleX, phiCentre = side * 0.95f;
    GridSpec g;
    g.columns = 6;
    g.rows = 10;
    // a across the panel, b along the nacelle: the readouts scroll in v.
    g.position = [=](float a, float b) {
      const float phi = phiCentre + (a - 0.5f) * 2 * halfAngle, z = z0 + b * (z1 - z0);
      const float r = nacelleRadius(z) + 0.006f;
      return V3{cx + r * std::sin(phi), r * std::cos(phi), z};
    };
    g.outward = [=](float a, float) {
      const float phi = phiCentre + (a - 0.5f) * 2 * halfAngle;
      return V3{std::sin(phi), std::cos(phi), 0};
    };
    // The bar graph column (x 432..720), half a repeat along the panel.
    g.uv = UvRect{432 / 1280.0f, 720 / 1280.0f, 0, 0.5f};
    g.smoothingGroup = READOUT;
    readouts.addGrid(g);
  }
}

}  // namespace craft
