#version 430
// Program 1, fragment stage: a hexagonal aperture swept along the motion.
//
// Fragments outside the hexagon, or behind the scene (its distance is the
// alpha of unit 3), are discarded; inside the pixel rectangle from 996 to
// 995 the depth test is skipped while 902 is set. The light is the tint
// (800) times the particle's colour times the intensity (801), drawn with
// additive blending; a value that is not finite gives 0.

layout(location = 800) uniform vec3 tint = vec3(1.0, 1.0, 1.0);
layout(location = 801) uniform float intensity = 1.0;
layout(location = 902) uniform float depthTestOverride = 0.0;
layout(location = 995) uniform vec2 rectangleHigh = vec2(0.0, 0.0);
layout(location = 996) uniform vec2 rectangleLow = vec2(0.0, 0.0);
layout(location = 999) uniform vec4 globalVector;

// Samplers take locations of their own (1003 + unit): left to the driver they
// could land on a location that a pass sets, such as 0.
layout(location = 1006, binding = 3) uniform sampler2D scene;

in Sprite {
  vec2 local;
  float halfLength;
  vec3 colour;
  float distance;
} sprite;

layout(location = 0) out vec4 light;
layout(location = 1) out vec4 spare;

bool finite3(vec3 v) {
  uvec3 magnitude = floatBitsToUint(v) & 0x7fffffffu;
  return all(lessThan(magnitude, uvec3(0x7f800000u)));
}

void main() {
  vec2 q = vec2(max(abs(sprite.local.x) - sprite.halfLength, 0.0), abs(sprite.local.y));
  if (max(q.x * 0.866025 + q.y * 0.5, q.y) > 1.0) discard;

  bool exempt = depthTestOverride > 0.5 && all(greaterThanEqual(gl_FragCoord.xy, rectangleLow)) &&
                all(lessThanEqual(gl_FragCoord.xy, rectangleHigh));
  if (!exempt && sprite.distance > texelFetch(scene, ivec2(gl_FragCoord.xy), 0).a) discard;

  vec3 c = tint * sprite.colour * intensity;
  light = vec4(finite3(c) ? c : vec3(0.0), 1.0);
  spare = vec4(0.0);
}
