// The folding arms: four rigid links per side, like the links of a chain.
// Each link's planform ends in half-discs centred on its hinges, so a link
// that turns about its vertical hinge axis keeps the outline it shares with
// its neighbour; each link sits a little higher than the one before it,
// so links folded back over each other stack instead of cutting through.
#include <algorithm>

#include "tools/mesh_tool/craft_parts.h"
#include "tools/mesh_tool/craft_shape.h"

namespace craft {
namespace {

enum Group { LINK_TOP = 40, LINK_BOTTOM, PIN, ARM_STRIP };

constexpr int kLinks = 4;
constexpr float kRootInset = 0.25f;  // the first link starts inside the nacelle
constexpr float kClawLength = 0.6f;

struct Arm {
  ArmLayout layout;
  float linkLength;
  V3 along;  // unit vector from the root towards the tip

  float hinge(int k) const { return k * linkLength; }
  float tip() const { return (kLinks - 1) * linkLength + kClawLength; }
  // Span fraction of s over the whole arm, for the texture.
  float fraction(float s) const { return (s + kRootInset) / (tip() + kRootInset); }

  // Chord of the blade at span s: tapering out to the tip.
  float chord(float s) const { return 0.62f - 0.12f * std::max(s, 0.0f); }
  float thickness(float s) const { return 0.085f - 0.017f * std::max(s, 0.0f); }
  float lift(int k) const { return 0.045f * k; }

  // Link k spans from its first hinge (or the root inset) to its second
  // hinge (or the tip), plus the half-disc beyond each hinge.
  float start(int k) const { return k == 0 ? -kRootInset : hinge(k); }
  float end(int k) const { return k == kLinks - 1 ? tip() : hinge(k + 1); }
  float startRadius(int k) const { return k == 0 ? 0.0f : chord(start(k)) / 2; }
  float endRadius(int k) const { return k == kLinks - 1 ? 0.0f : chord(end(k)) / 2; }

  // Half the chord of link k at span x: the straight taper between its
  // hinges, the circles around them beyond; the claw closes to a point.
  float halfChord(int k, float x) const {
    const float s0 = start(k), s1 = end(k);
    if (x < s0) {
      const float r = startRadius(k), d = s0 - x;
      return std::sqrt(std::max(r * r - d * d, 0.0f));
    }
    if (x > s1) {
      const float r = endRadius(k), d = x - s1;
      return std::sqrt(std::max(r * r - d * d, 0.0f));
    }
    float h = chord(x) / 2;
    if (k == kLinks - 1) h *= std::sqrt(std::max((s1 - x) / kClawLength, 0.0f)) * 0.85f + 0.15f * (s1 - x) / kClawLength;
    return h;
  }

  // A point of link k's skin: a in 0..1 along the link's whole planform,
  // w in 0..1 across the chord from the leading edge; top or bottom.
  V3 point(int k, float a, float w, bool top) const {
    const float x0 = start(k) - startRadius(k), x1 = end(k) + endRadius(k);
    const float x = x0 + a * (x1 - x0);
    const float h = halfChord(k, x);
    const float across = (w - 0.5f) * 2;
    const float bulge = std::sqrt(std::max(1 - across * across, 0.0f));
    // Beyond a hinge the blade thins with the half-disc, closing its rim.
    const float hinged = x < start(k) ? startRadius(k) : x > end(k) ? endRadius(k) : 0.0f;
    // The claw thins with its chord towards the point.
    const float full = hinged > 0 ? hinged : chord(std::clamp(x, start(k), end(k))) / 2;
    const float closing = std::sqrt(std::min(h / full, 1.0f));
    const float t = thickness(std::clamp(x, start(k), end(k))) / 2 * std::sqrt(bulge) * closing;
    const V3 axis = layout.root + along * x;
    return V3{axis.x, axis.y + lift(k) + (top ? t : -0.7f * t), axis.z + across * h};
  }
};

// A pin through a hinge: a short gunmetal cylinder standing on the upper link.
void addPin(PartBuilder& arm, const Arm& g, int k, const UvRect& metal) {
  const V3 centre = g.layout.root + g.along * g.hinge(k);
  const float radius = 0.055f, bottom = g.lift(k - 1) - 0.02f, top = g.lift(k) + g.thickness(g.hinge(k)) / 2 + 0.018f;
  const int joint = g.layout.firstJoint + k;
  GridSpec side;
  side.columns = 20;
  side.rows = 1;
  side.position = [=](float a, float b) {
    const float phi = 2 * kPi * a;
    return centre + V3{radius * std::sin(phi), bottom + b * (top - bottom), radius * std::cos(phi)};
  };
  side.outward = [](float a, float) { return V3{std::sin(2 * kPi * a), 0, std::cos(2 * kPi * a)}; };
  side.uv = metal;
  side.joint = joint;
  side.smoothingGroup = PIN;
  arm.addGrid(side);
  std::vector<V3> loop;
  for (int i = 0; i < 20; ++i) {
    const float phi = 2 * kPi * i / 20;
    loop.push_back(centre + V3{radius * std::sin(phi), top, radius * std::cos(phi)});
  }
  arm.addCap(loop, centre + V3{0, top + 0.008f, 0}, V3{0, 1, 0}, metal, joint, PIN + 1);
}

}  // namespace

void addArm(PartBuilder& arm, PartBuilder& strips, const ArmLayout& layout, CraftSources& sources) {
  Arm g{layout, len3(layout.segment), unit3(layout.segment)};
  const UvRect wing = UvRect::of(sources.region("wing"));
  const UvRect under = UvRect::of(sources.region("wing_under"));
  // The gunmetal leading edge of the wing region, for the pins.
  const UvRect metal = wing.sub(0.02f, 0.3f, 0.965f, 0.99f);
  for (int k = 0; k < kLinks; ++k) {
    const float x0 = g.start(k) - g.startRadius(k), x1 = g.end(k) + g.endRadius(k);
    const float f0 = g.fraction(x0), f1 = g.fraction(x1);
    for (bool top : {true, false}) {
      GridSpec skin;
      skin.columns = 24;
      skin.rows = 12;
      // a along the span, b from the trailing edge to the leading edge.
      skin.position = [=](float a, float b) { return g.point(k, a, 1 - b, top); };
      skin.outward = [top](float, float) { return V3{0, top ? 1.0f : -1.0f, 0}; };
      skin.joint = layout.firstJoint + k;
      skin.smoothingGroup = LINK_TOP + 2 * k + (top ? 0 : 1);
      const UvRect& region = top ? wing : under;
      // A mirrored face reverses u over the whole arm, not per link.
      skin.uv = region;
      skin.uv = PartBuilder::reversesA(skin) ? region.sub(1 - f1, 1 - f0, 0, 1) : region.sub(f0, f1, 0, 1);
      arm.addGrid(skin);
    }
  }
  for (int k = 1; k < kLinks; ++k) addPin(arm, g, k, metal);

  // The leading-edge running light: red dashes on the left arm, teal dots
  // on the right one.
  const float y0 = layout.left ? 207 : 392, y1 = layout.left ? 225 : 408;
  for (int k = 0; k < kLinks; ++k) {
    const float x0 = g.start(k) - g.startRadius(k), x1 = g.end(k) + g.endRadius(k);
    const float a0 = (std::max(g.start(k), 0.05f) + 0.07f - x0) / (x1 - x0);
    const float a1 = (g.end(k) - (k == kLinks - 1 ? 0.2f : 0.07f) - x0) / (x1 - x0);
    GridSpec strip;
    strip.columns = 10;
    strip.rows = 1;
    strip.position = [=](float a, float b) {
      return g.point(k, a0 + a * (a1 - a0), 0.1f + 0.05f * b, true) + V3{0, 0.004f, 0};
    };
    strip.outward = [](float, float) { return V3{0, 1, 0}; };
    const float s0 = x0 + a0 * (x1 - x0), s1 = x0 + a1 * (x1 - x0);
    strip.uv = UvRect{s0 / 0.15f * 0.05f, s1 / 0.15f * 0.05f, 1 - y1 / 720.0f, 1 - y0 / 720.0f};
    strip.joint = layout.firstJoint + k;
    strip.smoothingGroup = ARM_STRIP + k;
    strips.addGrid(strip);
  }
}

}  // namespace craft
