// Profiles of the fuselage and the nacelles.
#include "tools/mesh_tool/craft_shape.h"

#include <algorithm>

namespace craft {
namespace {

// Computes the fuselage skin and the nacelle radius from closed formulas, keeping no state.
// hullPoint joins the half width, the top or belly height and the centre line at t into one
// superellipse section. hullNormal differences hullPoint, so a change to a profile moves points
// and normals together.
float rise(float t, float end, float power) {
  const float k = std::min(t / end, 1.0f);
  return std::pow(std::sin(k * kPi / 2), power);
}

float halfWidth(float t) {
  return t < 0.6f ? 0.58f * rise(t, 0.6f, 0.85f) : 0.58f - 0.1f * std::pow((t - 0.6f) / 0.4f, 2.0f);
}
float topHeight(float t) {
  return t < 0.5f ? 0.30f * rise(t, 0.5f, 1.1f) : 0.30f - 0.09f * std::pow((t - 0.5f) / 0.5f, 1.5f);
}
float bellyDepth(float t) {
  return t < 0.45f ? 0.22f * rise(t, 0.45f, 0.9f) : 0.22f - 0.05f * (t - 0.45f) / 0.55f;
}
// The nose droops a little below the centre line.
float centreHeight(float t) {
  const float k = 1.0f - std::min(t / 0.35f, 1.0f);
  return -0.06f * k * k;
}

// std::pow gives NaN for a negative base with a fractional exponent, so the magnitude is raised
// and the sign put back.
float signedPower(float value, float exponent) {
  return (value < 0 ? -1.0f : 1.0f) * std::pow(std::fabs(value), exponent);
}

}  // namespace

float hullZ(float t) { return kNoseZ + t * (kTailZ - kNoseZ); }

V3 hullPoint(float t, float theta) {
  const float s = std::sin(theta), c = std::cos(theta);
  const bool belly = c > 0;
  // Superellipse sections: a flat belly, a rounder back.
  const float exponent = belly ? 2.0f / 3.4f : 2.0f / 2.3f;
  const float x = -halfWidth(t) * signedPower(s, exponent);
  float y = belly ? -bellyDepth(t) * signedPower(c, exponent) : topHeight(t) * signedPower(-c, exponent);
  // The dorsal spine: a low ridge along the top.
  if (!belly) y += 0.035f * std::exp(-(x * x) / (0.07f * 0.07f)) * std::sqrt(std::max(std::sin(kPi * t), 0.0f));
  return V3{x, centreHeight(t) + y, hullZ(t)};
}

V3 hullNormal(float t, float theta) {
  const float e = 1e-3f;
  const V3 alongLength = hullPoint(std::min(t + e, 1.0f), theta) - hullPoint(std::max(t - e, 0.0f), theta);
  // The operand order below decides the sign: on the spine alongLength points to +z and around to
  // +x, and z cross x is +y, outwards.
  const V3 around = hullPoint(t, theta + e) - hullPoint(t, theta - e);
  return unit3(cross3(alongLength, around));
}

// The radius is 0.35 at the intake lip, 0.40 from z = -0.55 to 1.0, and 0.37 at the nozzle end.
float nacelleRadius(float z) {
  float r = 0.40f;
  if (z < kIntakeZ + 0.2f) {
    const float k = (kIntakeZ + 0.2f - z) / 0.2f;
    r -= 0.05f * k * k;
  }
  if (z > 1.0f) r -= 0.03f * (z - 1.0f) / (kNacelleEndZ - 1.0f);
  return r;
}

}  // namespace craft
