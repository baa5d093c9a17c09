#version 430
// Particle sprite programs, fragment stage, shared part. Comes ahead of the
// program's own part (particle_sprites.frag.glsl or
// particle_sprites_soft.frag.glsl), which provides:
//   vec3 spriteLight(vec3 full, bool exempt)   the sprite's light at this
//       fragment from its full light, or discard; `exempt` is true inside
//       the pixel rectangle from 996 to 995 while 902 is set, where the
//       scene behind (its distance in the alpha of unit 3) does not count.
// The full light is the tint (800) times the particle's colour times the
// intensity (801), drawn with additive blending; a value that is not finite
// gives 0.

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

vec3 spriteLight(vec3 full, bool exempt);

bool finite3(vec3 v) {
  uvec3 magnitude = floatBitsToUint(v) & 0x7fffffffu;
  return all(lessThan(magnitude, uvec3(0x7f800000u)));
}

void main() {
  bool exempt = depthTestOverride > 0.5 && all(greaterThanEqual(gl_FragCoord.xy, rectangleLow)) &&
                all(lessThanEqual(gl_FragCoord.xy, rectangleHigh));
  vec3 c = spriteLight(tint * sprite.colour * intensity, exempt);
  light = vec4(finite3(c) ? c : vec3(0.0), 1.0);
  spare = vec4(0.0);
}
