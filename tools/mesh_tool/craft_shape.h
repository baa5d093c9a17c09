// The shape of the craft, in the body node's space: x to the craft's right,
// y up, the nose towards -z and the thrusters towards +z. Shared by the
// parts that sit on the hull (canopy, strips) and by the hull itself.
#pragma once
#include "tools/mesh_tool/part_builder.h"

namespace craft {

constexpr float kPi = 3.14159265f;
constexpr float kNoseZ = -2.9f;
constexpr float kTailZ = 1.7f;
// The nacelles: axis at x = ±kNacelleX, y = 0, from the intake to the end
// where the nozzle node is mounted.
constexpr float kNacelleX = 0.9f;
constexpr float kIntakeZ = -0.75f;
constexpr float kNacelleEndZ = 1.55f;

// Fraction t in 0..1 along the fuselage, from the nose to the tail.
float hullZ(float t);
// A point of the fuselage skin at t and angle theta around the length:
// theta 0 on the keel, pi/2 on the left flank, pi on the dorsal spine,
// 3 pi/2 on the right flank.
V3 hullPoint(float t, float theta);
// The outward direction of the skin there (numerically).
V3 hullNormal(float t, float theta);
float nacelleRadius(float z);

}  // namespace craft
