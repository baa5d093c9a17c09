#version 430
// Program particle_seed: particle state seeding and drift, a particle simulation step.
// One fragment per particle of the 256 x 256 state (three outputs:
// position, velocity, colour). A reset step scatters the particles over a
// 20-unit box centred on (0, 20, 0) with tiny velocities and gives each a
// colour of its own; every other step lets them drift by their velocity
// over the beats since the last step, swirling slowly about the box's
// vertical axis.

layout(location = 0) uniform float time;
layout(location = 100) uniform float stateSize = 256.0;
layout(location = 200) uniform float resetFlag = 0.0;
layout(location = 201) uniform float stepBeats = 0.0;
layout(location = 999) uniform vec4 globalVector;

// Samplers take locations of their own (1003 + unit): left to the driver they
// could land on a location that a pass sets, such as 0.
layout(location = 1003, binding = 0) uniform sampler2D positions;
layout(location = 1004, binding = 1) uniform sampler2D velocities;

layout(location = 0) out vec4 position;
layout(location = 1) out vec4 velocity;
layout(location = 2) out vec4 colour;

const vec3 BOX_CENTRE = vec3(0.0, 20.0, 0.0);
const float BOX_SIZE = 20.0;

// Three values in 0 .. 1 from a particle index and a seed.
vec3 hash3(uint n, uint seed) {
  uvec3 v = uvec3(n, n ^ 0x9e3779b9u, n + 0x7f4a7c15u) * 1664525u + seed * 1013904223u;
  v ^= v >> 16u;
  v *= 0x45d9f3bu;
  v ^= v >> 16u;
  v *= 0x45d9f3bu;
  v ^= v >> 16u;
  return vec3(v & 0xffffffu) / 16777216.0;
}

vec3 rainbow(float hue) {
  return clamp(abs(fract(hue + vec3(0.0, 2.0, 1.0) / 3.0) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
}

void main() {
  ivec2 texel = ivec2(gl_FragCoord.xy);
  uint index = uint(texel.x) + uint(texel.y) * uint(stateSize);
  vec3 p = texelFetch(positions, texel, 0).xyz;
  vec3 v = texelFetch(velocities, texel, 0).xyz;
  vec3 look = hash3(index, 7u);
  if (resetFlag > 0.5) {
    uint seed = floatBitsToUint(time);
    p = BOX_CENTRE + (hash3(index, seed) - 0.5) * BOX_SIZE;
    v = (hash3(index, seed + 1u) - 0.5) * 0.002;
  } else {
    vec3 r = p - BOX_CENTRE;
    v += vec3(-r.z, 0.0, r.x) * 0.002 * stepBeats - r * 0.0005 * stepBeats;
    p += v * stepBeats;
  }
  position = vec4(p, 1.0);
  velocity = vec4(v, 1.0);
  colour = vec4(rainbow(look.x) * (0.2 + 0.8 * look.y), 1.0);
}
