// The folding arms: four rigid links per side, like the blades of a folding
// rule. The hinges run along the chord (z) through the joints, so a joint
// that turns about z bends the arm down or up; a hinge barrel on that axis,
// thicker than the links, holds both cut ends, which turn about its axis
// and so never leave it.
#include <algorithm>

#include "tools/mesh_tool/craft_parts.h"
#include "tools/mesh_tool/craft_shape.h"

namespace craft {
namespace {

enum Group { LINK_TOP = 40, LINK_BOTTOM, LINK_END, BARREL, BARREL_END, ARM_STRIP, POD = 80 };

constexpr int kLinks = 4;
constexpr float kRootInset = 0.25f;  // the first link starts inside the nacelle
constexpr float kClawLength = 0.6f;

struct Arm {
  ArmLayout layout;
  float linkLength;
  V3 along;  // unit vector from the root towards the tip

  float hinge(int k) const { return k * linkLength; }
  float tip() const { return (kLinks - 1) * linkLength + kClawLength; }
  float start(int k) const { return k == 0 ? -kRootInset : hinge(k); }
  float end(int k) const { return k == kLinks - 1 ? tip() : hinge(k + 1); }
  // Span fraction of s over the whole arm, for the texture.
  float fraction(float s) const { return (s + kRootInset) / (tip() + kRootInset); }

  float chord(float s) const {
    float c = 0.62f - 0.12f * std::max(s, 0.0f);
    const float closing = (tip() - s) / kClawLength;  // the claw closes to a point
    if (closing < 1) c *= 0.15f + 0.85f * std::sqrt(std::max(closing, 0.0f));
    return c;
  }
  float thickness(float s) const { return 0.085f - 0.017f * std::max(s, 0.0f); }
  float barrelRadius(int k) const { return thickness(hinge(k)) / 2 + 0.014f; }

  // A point of the skin at span s and chord fraction w (0 leading edge, 1
  // trailing edge), on the top or bottom: a lens-shaped section, flatter
  // below, that thins with the chord near the claw's point.
  V3 point(float s, float w, bool top) const {
    const float c = chord(s);
    const float across = (w - 0.5f) * 2;
    const float bulge = std::sqrt(std::max(1 - across * across, 0.0f));
    const float full = chord(std::min(s, tip() - kClawLength));
    const float t = thickness(s) / 2 * std::sqrt(bulge) * std::sqrt(std::min(c / full, 1.0f));
    const V3 axis = layout.root + along * s;
    return V3{axis.x, axis.y + (top ? t : -0.7f * t), axis.z + across * c / 2};
  }
};

// The cut end of a link at span s, closed with a fan.
void addLinkEnd(PartBuilder& arm, const Arm& g, int joint, float s, float outwardSign, const UvRect& metal) {
  std::vector<V3> loop;
  V3 centre;
  const int n = 16;
  for (int i = 0; i <= n; ++i) loop.push_back(g.point(s, static_cast<float>(i) / n, true));
  for (int i = n - 1; i >= 1; --i) loop.push_back(g.point(s, static_cast<float>(i) / n, false));
  for (const V3& p : loop) centre = centre + p * (1.0f / static_cast<float>(loop.size()));
  // Ends that meet at a hinge face apart: one smoothing group each.
  arm.addCap(loop, centre, g.along * outwardSign, metal, joint, LINK_END + 100 * (outwardSign > 0 ? 1 : 2));
}

// The barrel of hinge k, on the axis the joint turns about, following the
// outer link (joint k).
void addBarrel(PartBuilder& arm, const Arm& g, int k, const UvRect& metal) {
  const V3 centre = g.layout.root + g.along * g.hinge(k);
  const float radius = g.barrelRadius(k), half = g.chord(g.hinge(k)) / 2 + 0.025f;
  const int joint = g.layout.firstJoint + k;
  GridSpec side;
  side.columns = 20;
  side.rows = 2;
  side.position = [=](float a, float b) {
    const float phi = 2 * kPi * a;
    return centre + V3{radius * std::cos(phi), radius * std::sin(phi), (b - 0.5f) * 2 * half};
  };
  side.outward = [](float a, float) { return V3{std::cos(2 * kPi * a), std::sin(2 * kPi * a), 0}; };
  side.uv = metal;
  side.joint = joint;
  side.smoothingGroup = BARREL;
  arm.addGrid(side);
  for (float face : {-1.0f, 1.0f}) {
    std::vector<V3> loop;
    for (int i = 0; i < 20; ++i) {
      const float phi = 2 * kPi * i / 20;
      loop.push_back(centre + V3{radius * std::cos(phi), radius * std::sin(phi), face * half});
    }
    arm.addCap(loop, centre + V3{0, 0, face * half}, V3{0, 0, face}, metal, joint,
               BARREL_END + static_cast<int>(face > 0));
  }
}

// A slim sensor pod along the claw's leading edge, riding the claw joint:
// an ogive nose past the tip, a blunt tail at the last hinge.
void addPod(PartBuilder& trim, const Arm& g) {
  const float s0 = g.hinge(kLinks - 1) + 0.04f, s1 = g.tip() + 0.16f;
  const V3 edge = V3{0, 0, -0.5f * g.chord(s0) * 0.7f};
  GridSpec pod;
  pod.columns = 16;
  pod.rows = 10;
  // a around, b along the pod from the tail to the nose.
  pod.position = [=](float a, float b) {
    const float phi = 2 * kPi * a;
    const float r = 0.05f * std::sqrt(std::min(b * 6, 1.0f)) * std::pow(std::max(std::min((1 - b) * 2.5f, 1.0f), 0.0f), 0.6f);
    return g.layout.root + g.along * (s0 + b * (s1 - s0)) + edge + V3{0, r * std::cos(phi), r * std::sin(phi)};
  };
  pod.outward = [](float a, float) { return V3{0, std::cos(2 * kPi * a), std::sin(2 * kPi * a)}; };
  pod.joint = g.layout.firstJoint + kLinks - 1;
  pod.smoothingGroup = POD;
  trim.addGrid(pod);
}

}  // namespace

void addArm(PartBuilder& arm, PartBuilder& strips, PartBuilder& trim, const ArmLayout& layout, CraftSources& sources) {
  Arm g{layout, len3(layout.segment), unit3(layout.segment)};
  const UvRect wing = UvRect::of(sources.region("wing"));
  const UvRect under = UvRect::of(sources.region("wing_under"));
  // The gunmetal leading edge of the wing region, for the barrels and cut ends.
  const UvRect metal = wing.sub(0.02f, 0.3f, 0.965f, 0.99f);
  for (int k = 0; k < kLinks; ++k) {
    const float s0 = g.start(k), s1 = g.end(k);
    const float f0 = g.fraction(s0), f1 = g.fraction(s1);
    const int joint = layout.firstJoint + k;
    for (bool top : {true, false}) {
      GridSpec skin;
      skin.columns = 12;
      skin.rows = 12;
      // a along the span, b from the trailing edge to the leading edge.
      skin.position = [=](float a, float b) { return g.point(s0 + a * (s1 - s0), 1 - b, top); };
      skin.outward = [top](float, float) { return V3{0, top ? 1.0f : -1.0f, 0}; };
      skin.joint = joint;
      skin.smoothingGroup = top ? LINK_TOP : LINK_BOTTOM;
      const UvRect& region = top ? wing : under;
      // A mirrored face reverses u over the whole arm, not per link.
      skin.uv = region;
      skin.uv = PartBuilder::reversesA(skin) ? region.sub(1 - f1, 1 - f0, 0, 1) : region.sub(f0, f1, 0, 1);
      arm.addGrid(skin);
    }
    addLinkEnd(arm, g, joint, s0, -1, metal);
    if (k < kLinks - 1) addLinkEnd(arm, g, joint, s1, 1, metal);
  }
  for (int k = 1; k < kLinks; ++k) addBarrel(arm, g, k, metal);
  addPod(trim, g);

  // The leading-edge running light: red dashes on the left arm, teal dots
  // on the right one.
  const float y0 = layout.left ? 207 : 392, y1 = layout.left ? 225 : 408;
  for (int k = 0; k < kLinks; ++k) {
    const float s0 = std::max(g.start(k), 0.05f) + 0.06f;
    const float s1 = g.end(k) - (k == kLinks - 1 ? 0.25f : 0.06f);
    GridSpec strip;
    strip.columns = 10;
    strip.rows = 1;
    strip.position = [=](float a, float b) {
      return g.point(s0 + a * (s1 - s0), 0.1f + 0.05f * b, true) + V3{0, 0.004f, 0};
    };
    strip.outward = [](float, float) { return V3{0, 1, 0}; };
    strip.uv = UvRect{s0 / 0.15f * 0.05f, s1 / 0.15f * 0.05f, 1 - y1 / 720.0f, 1 - y0 / 720.0f};
    strip.joint = layout.firstJoint + k;
    strip.smoothingGroup = ARM_STRIP + k;
    strips.addGrid(strip);
  }
}

}  // namespace craft
