// The textured hull: fuselage loft, nacelles and fins; the canopy and the
// intakes that sit on it.
#include <algorithm>

#include "tools/mesh_tool/craft_parts.h"
#include "tools/mesh_tool/craft_shape.h"

namespace craft {
namespace {

enum Group { FUSELAGE = 1, TAIL_CAP, NACELLE, FIN_OUTER, FIN_INNER, CANOPY, INTAKE_LIP, FAN, SPINNER, REAR_PLATE };

// Denser sections towards the pointed nose.
float lengthFraction(float a) { return std::pow(a, 1.35f); }

void addFuselage(PartBuilder& hull, CraftSources& sources) {
  GridSpec g;
  g.columns = 44;
  g.rows = 56;
  g.position = [](float a, float b) { return hullPoint(lengthFraction(a), 2 * kPi * b); };
  g.outward = [](float a, float b) { return hullNormal(lengthFraction(a), 2 * kPi * b); };
  g.uv = UvRect::of(sources.region("fuselage"));
  g.smoothingGroup = FUSELAGE;
  hull.addGrid(g);

  // The flat tail between the nacelles, sooty: the tail column of the region.
  std::vector<V3> loop;
  V3 centre;
  for (int k = 0; k < 56; ++k) {
    loop.push_back(hullPoint(1.0f, 2 * kPi * k / 56.0f));
    centre = centre + loop.back() * (1.0f / 56);
  }
  const AtlasRegion& r = sources.region("fuselage");
  // The sooty tail end of the region, a narrow column of it.
  hull.addCap(loop, centre, V3{0, 0, 1}, UvRect::of(r).sub(0.96f, 1.0f, 0.05f, 0.95f), -1, TAIL_CAP);
}

void addNacelles(PartBuilder& hull, CraftSources& sources) {
  for (float side : {-1.0f, 1.0f}) {
    GridSpec g;
    g.columns = 40;
    g.rows = 20;
    // a around (wraps in u), b from the nozzle end up to the intake ring.
    const auto z = [](float b) { return kNacelleEndZ + b * (kIntakeZ - kNacelleEndZ); };
    g.position = [side, z](float a, float b) {
      const float phi = 2 * kPi * a, r = nacelleRadius(z(b));
      return V3{side * kNacelleX + r * std::sin(phi), r * std::cos(phi), z(b)};
    };
    g.outward = [](float a, float) { return V3{std::sin(2 * kPi * a), std::cos(2 * kPi * a), 0}; };
    g.uv = UvRect::of(sources.region("nacelle"));
    g.smoothingGroup = NACELLE;
    hull.addGrid(g);
  }
}

// A swept fin on top of each nacelle, canted outwards.
void addFins(PartBuilder& hull, CraftSources& sources) {
  const float rootFront = 0.45f, rootBack = 1.45f, tipFront = 1.05f, tipBack = 1.5f, height = 0.62f;
  for (float side : {-1.0f, 1.0f}) {
    const float cant = 0.22f;  // radians outwards
    const V3 up{side * std::sin(cant), std::cos(cant), 0};
    const V3 normal{std::cos(cant), -side * std::sin(cant), 0};  // across the fin, towards the craft's right
    const V3 base{side * kNacelleX, 0.34f, 0};
    for (float face : {-1.0f, 1.0f}) {
      GridSpec g;
      g.columns = 12;
      g.rows = 8;
      // a along the chord from the leading edge, b from the root to the tip.
      g.position = [=](float a, float b) {
        const float front = rootFront + b * (tipFront - rootFront), back = rootBack + b * (tipBack - rootBack);
        const float thickness = (0.035f * (1 - b) + 0.012f * b) * std::sqrt(std::max(4 * a * (1 - a), 0.0f));
        return base + up * (b * height) + V3{0, 0, front + a * (back - front)} + normal * (face * thickness);
      };
      g.outward = [=](float, float) { return normal * face; };
      g.uv = UvRect::of(sources.region("fin"));
      g.smoothingGroup = face > 0 ? FIN_OUTER : FIN_INNER;
      hull.addGrid(g);
    }
  }
}

}  // namespace

void addHull(PartBuilder& hull, CraftSources& sources) {
  addFuselage(hull, sources);
  addNacelles(hull, sources);
  addFins(hull, sources);
}

namespace {
constexpr float kCanopyStart = 0.19f, kCanopyEnd = 0.55f;

// The canopy's outline at a in 0..1 along it: half width, height over the
// sill, and the sill's height (a little below the hull's top line).
void canopySection(float a, float& width, float& height, float& sill) {
  const float t = kCanopyStart + a * (kCanopyEnd - kCanopyStart);
  // sin(pi) is a little below zero in single precision.
  // A long teardrop: a raked windscreen in front, the peak a third of the
  // way back, a long fall to the spine.
  width = 0.25f * std::pow(std::max(std::sin(kPi * a), 0.0f), 0.5f);
  height = 0.215f * std::pow(std::max(std::sin(kPi * std::pow(a, 0.62f)), 0.0f), 0.9f);
  sill = hullPoint(t, kPi).y - 0.04f;
}

V3 canopyPoint(float a, float b, float grow) {
  float width = 0, height = 0, sill = 0;
  canopySection(a, width, height, sill);
  const float psi = kPi * b;
  const float t = kCanopyStart + a * (kCanopyEnd - kCanopyStart);
  return V3{(width + grow) * std::cos(psi), sill + (height + grow) * std::sin(psi), hullZ(t)};
}
}  // namespace

void addCanopy(PartBuilder& canopy) {
  GridSpec g;
  g.columns = 28;
  g.rows = 16;
  // a along the canopy, b over it from the right sill to the left one.
  g.position = [](float a, float b) { return canopyPoint(a, b, 0); };
  g.outward = [](float, float b) { return V3{std::cos(kPi * b), std::sin(kPi * b), 0}; };
  g.smoothingGroup = CANOPY;
  canopy.addGrid(g);
}

void addCanopyFrame(PartBuilder& trim) {
  // Two bows across the glass and a sill rail along each side.
  for (float at : {0.3f, 0.62f}) {
    GridSpec bow;
    bow.columns = 2;
    bow.rows = 16;
    bow.position = [at](float a, float b) { return canopyPoint(at + (a - 0.5f) * 0.035f, b, 0.012f); };
    bow.outward = [](float, float b) { return V3{std::cos(kPi * b), std::sin(kPi * b), 0}; };
    bow.smoothingGroup = CANOPY + 20;
    trim.addGrid(bow);
  }
  for (float side : {0.0f, 1.0f}) {
    GridSpec rail;
    rail.columns = 28;
    rail.rows = 1;
    rail.position = [side](float a, float b) {
      return canopyPoint(0.02f + a * 0.96f, side + (side > 0.5f ? -1 : 1) * b * 0.1f, 0.01f);
    };
    rail.outward = [side](float, float) { return V3{side > 0.5f ? -1.0f : 1.0f, 0.4f, 0}; };
    rail.smoothingGroup = CANOPY + 21;
    trim.addGrid(rail);
  }
}

void addCanopyLights(PartBuilder& strips) {
  // A thin line of light just above each sill rail: the canopy's outline
  // reads in the dark. The tube light band of layer 3 (PNG rows 8..56).
  for (float side : {0.0f, 1.0f}) {
    GridSpec line;
    line.columns = 28;
    line.rows = 1;
    line.position = [side](float a, float b) {
      const float along = side + (side > 0.5f ? -1 : 1) * (0.1f + 0.025f * b);
      return canopyPoint(0.06f + a * 0.86f, along, 0.014f);
    };
    line.outward = [side](float, float) { return V3{side > 0.5f ? -1.0f : 1.0f, 0.6f, 0}; };
    line.uv = UvRect{0, 1.25f, 1 - 56 / 720.0f, 1 - 8 / 720.0f};
    line.smoothingGroup = CANOPY + 22;
    strips.addGrid(line);
  }
}

void addIntakes(PartBuilder& polished, PartBuilder& trim) {
  for (float side : {-1.0f, 1.0f}) {
    const float cx = side * kNacelleX;
    const float lipOuter = nacelleRadius(kIntakeZ), lipInner = 0.32f, fanZ = kIntakeZ + 0.22f;
    constexpr float kSpinnerRadius = 0.13f;
    // The lip: from the nacelle's front edge, round the rim, into the duct.
    GridSpec lip;
    lip.columns = 40;
    lip.rows = 6;
    lip.position = [=](float a, float b) {
      const float phi = 2 * kPi * a;
      const float r = lipOuter + b * (lipInner - lipOuter);
      const float z = kIntakeZ + (b < 0.5f ? -0.03f * std::sin(2 * kPi * b) : (b - 0.5f) * 2 * (fanZ - kIntakeZ));
      return V3{cx + r * std::sin(phi), r * std::cos(phi), z};
    };
    lip.outward = [](float a, float b) {
      const V3 radial{std::sin(2 * kPi * a), std::cos(2 * kPi * a), 0};
      return b < 0.5f ? V3{0, 0, -1} : radial * -1.0f;
    };
    lip.smoothingGroup = INTAKE_LIP;
    polished.addGrid(lip);

    // The dark fan face, a ring of blades (a wavy annulus) from the duct wall
    // to the spinner's foot.
    GridSpec fan;
    fan.columns = 96;
    fan.rows = 3;
    fan.position = [=](float a, float b) {
      const float phi = 2 * kPi * a, r = lipInner + b * (kSpinnerRadius - lipInner);
      const float blade = 0.025f * std::sin(phi * 16);
      return V3{cx + r * std::sin(phi), r * std::cos(phi), fanZ + blade};
    };
    fan.outward = [](float, float) { return V3{0, 0, -1}; };
    fan.smoothingGroup = FAN;
    trim.addGrid(fan);

    // The spinner, a polished cone in front of the fan.
    GridSpec spinner;
    spinner.columns = 40;
    spinner.rows = 6;
    spinner.position = [=](float a, float b) {
      const float phi = 2 * kPi * a, r = kSpinnerRadius * (1 - b);
      const float cone = 0.2f * (1 - (1 - b) * (1 - b));
      return V3{cx + r * std::sin(phi), r * std::cos(phi), fanZ - cone};
    };
    spinner.outward = [](float, float) { return V3{0, 0, -1}; };
    spinner.smoothingGroup = SPINNER;
    polished.addGrid(spinner);

    // The plate that closes the nacelle's rear end around the nozzle.
    std::vector<V3> back;
    for (int k = 0; k < 40; ++k) {
      const float phi = 2 * kPi * k / 40.0f, r = nacelleRadius(kNacelleEndZ);
      back.push_back(V3{cx + r * std::sin(phi), r * std::cos(phi), kNacelleEndZ});
    }
    trim.addCap(back, V3{cx, 0, kNacelleEndZ}, V3{0, 0, 1}, UvRect{0, 1, 0, 1}, -1, REAR_PLATE);
  }
}

}  // namespace craft
