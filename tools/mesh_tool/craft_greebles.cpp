// The greebles that give the craft its silhouette: a nose probe, a pair of
// canards, a dorsal antenna mast and a ventral keel fin, all thin dark metal
// in the trim node.
#include <algorithm>

#include "tools/mesh_tool/craft_parts.h"
#include "tools/mesh_tool/craft_shape.h"

namespace craft {
namespace {

enum Group { PROBE = 60, CANARD_TOP, CANARD_BOTTOM, MAST_LEFT, MAST_RIGHT, KEEL_LEFT, KEEL_RIGHT };

// A thin swept plate from `base`: the span runs along `span` (unit), the
// chord along z from front to back, interpolated from root to tip; the
// section is a lens of the given thickness towards ±`across` (unit).
struct Plate {
  V3 base, span, across;
  float length;
  float rootFront, rootBack, tipFront, tipBack;
  float rootThickness, tipThickness;
};

void addPlate(PartBuilder& part, const Plate& p, int firstGroup) {
  for (float face : {1.0f, -1.0f}) {
    GridSpec g;
    g.columns = 10;
    g.rows = 6;
    // a along the chord from the leading edge, b from the root to the tip.
    g.position = [p, face](float a, float b) {
      const float front = p.rootFront + b * (p.tipFront - p.rootFront);
      const float back = p.rootBack + b * (p.tipBack - p.rootBack);
      const float half = 0.5f * (p.rootThickness * (1 - b) + p.tipThickness * b);
      const float lens = half * std::sqrt(std::max(4 * a * (1 - a), 0.0f));
      return p.base + p.span * (b * p.length) + V3{0, 0, front + a * (back - front)} + p.across * (face * lens);
    };
    g.outward = [p, face](float, float) { return p.across * face; };
    g.smoothingGroup = firstGroup + (face > 0 ? 0 : 1);
    part.addGrid(g);
  }
}

void addProbe(PartBuilder& trim) {
  const V3 nose = hullPoint(0.0f, 0.0f);
  GridSpec g;
  g.columns = 12;
  g.rows = 6;
  // a around, b from the nose forwards to the point.
  g.position = [nose](float a, float b) {
    const float phi = 2 * kPi * a, r = 0.028f * (1 - b) + 0.004f;
    return V3{nose.x + r * std::cos(phi), nose.y + r * std::sin(phi), nose.z + 0.08f - b * 0.75f};
  };
  g.outward = [](float a, float) { return V3{std::cos(2 * kPi * a), std::sin(2 * kPi * a), 0}; };
  g.smoothingGroup = PROBE;
  trim.addGrid(g);
}

}  // namespace

void addGreebles(PartBuilder& trim) {
  addProbe(trim);
  // Canards low on the flanks behind the nose, swept back and tipped down.
  const float t = 0.2f;
  for (float side : {-1.0f, 1.0f}) {
    const V3 root = hullPoint(t, side > 0 ? 3 * kPi / 2 : kPi / 2);
    const float droop = -0.12f;
    addPlate(trim,
             Plate{V3{root.x - side * 0.03f, root.y - 0.02f, 0}, unit3(V3{side, droop, 0}),
                   unit3(V3{-side * droop, 1, 0}), 0.42f, hullZ(t) - 0.12f, hullZ(t) + 0.3f, hullZ(t) + 0.16f,
                   hullZ(t) + 0.36f, 0.03f, 0.01f},
             CANARD_TOP);
  }
  // The antenna mast on the spine behind the canopy, raked back.
  const float mastT = 0.63f;
  const V3 spine = hullPoint(mastT, kPi);
  addPlate(trim,
           Plate{V3{0, spine.y - 0.01f, 0}, unit3(V3{0, 1, 0.55f}), V3{1, 0, 0}, 0.3f, hullZ(mastT) - 0.08f,
                 hullZ(mastT) + 0.1f, hullZ(mastT) + 0.12f, hullZ(mastT) + 0.2f, 0.025f, 0.01f},
           MAST_LEFT);
  // The keel fin under the tail.
  const float keelT = 0.8f;
  const V3 keel = hullPoint(keelT, 0.0f);
  addPlate(trim,
           Plate{V3{0, keel.y + 0.02f, 0}, unit3(V3{0, -1, 0.35f}), V3{1, 0, 0}, 0.26f, hullZ(keelT) - 0.2f,
                 hullZ(keelT) + 0.55f, hullZ(keelT) + 0.2f, hullZ(keelT) + 0.55f, 0.035f, 0.012f},
           KEEL_LEFT);
}

}  // namespace craft
