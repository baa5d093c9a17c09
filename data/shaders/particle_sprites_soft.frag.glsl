#version 430
// Program 3, fragment stage: a soft Gaussian disc swept along the motion,
// fading out where it comes close to the scene behind it (distance in the
// alpha of unit 3) instead of being cut; inside the pixel rectangle from
// 996 to 995 that fade is skipped while 902 is set. Light = tint (800) x
// particle colour x intensity (801); not finite gives 0.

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
  vec2 q = vec2(max(abs(sprite.local.x) - sprite.halfLength, 0.0), sprite.local.y);
  float disc = exp(-2.0 * dot(q, q));
  bool exempt = depthTestOverride > 0.5 && all(greaterThanEqual(gl_FragCoord.xy, rectangleLow)) &&
                all(lessThanEqual(gl_FragCoord.xy, rectangleHigh));
  float fade = 1.0;
  if (!exempt) {
    float behind = texelFetch(scene, ivec2(gl_FragCoord.xy), 0).a - sprite.distance;
    fade = clamp(behind / (0.05 * sprite.distance + 0.001), 0.0, 1.0);
  }
  vec3 c = tint * sprite.colour * intensity * disc * fade;
  light = vec4(finite3(c) ? c : vec3(0.0), 1.0);
  spare = vec4(0.0);
}
