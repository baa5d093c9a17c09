#version 430
// Program particle_field: particle state placed on a distance field, drawn with the
// one-attribute vertex stage over the 256 x 256 state. Each particle starts
// at a scattered point around the field and is pulled onto its surface by a
// few Newton steps along the field's gradient. The field is a rippled
// sphere in front of the camera (distance 520, radius 521, ripple 522); the
// velocity drifts along the surface (530), the colour follows the surface
// normal (brightness 531), and 550 reseeds the scatter.

in vec2 texCoord;

layout(location = 1) uniform vec3 cameraPosition = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cameraDirection = vec3(0.0, 0.0, -1.0);
layout(location = 520) uniform float fieldDistance = 12.0;
layout(location = 521) uniform float fieldRadius = 4.0;
layout(location = 522) uniform float fieldRipple = 0.35;
layout(location = 530) uniform float driftSpeed = 0.2;
layout(location = 531) uniform float brightness = 1.0;
layout(location = 550) uniform float seed = 0.0;
layout(location = 999) uniform vec4 globalVector;

layout(location = 0) out vec4 position;
layout(location = 1) out vec4 velocity;
layout(location = 2) out vec4 colour;

vec3 fieldCentre() {
  return cameraPosition + normalize(cameraDirection) * fieldDistance;
}

float field(vec3 p) {
  vec3 q = p - fieldCentre();
  vec3 w = q * (3.0 / max(fieldRadius, 0.001));
  return length(q) - fieldRadius * (1.0 + fieldRipple * 0.25 * sin(w.x) * sin(w.y) * sin(w.z));
}

vec3 gradient(vec3 p) {
  const vec2 e = vec2(0.01, 0.0);
  return vec3(field(p + e.xyy) - field(p - e.xyy), field(p + e.yxy) - field(p - e.yxy),
              field(p + e.yyx) - field(p - e.yyx)) / (2.0 * e.x);
}

vec3 hash3(uvec2 texel, uint s) {
  uvec3 v = uvec3(texel.x, texel.y, texel.x ^ texel.y) * 1664525u + s * 1013904223u + uvec3(0u, 11u, 29u);
  v ^= v >> 16u;
  v *= 0x45d9f3bu;
  v ^= v >> 16u;
  v *= 0x45d9f3bu;
  v ^= v >> 16u;
  return vec3(v & 0xffffffu) / 16777216.0;
}

void main() {
  vec3 r = hash3(uvec2(gl_FragCoord.xy), floatBitsToUint(seed));
  // A direction uniform over the sphere and a start a little off the surface.
  float z = r.x * 2.0 - 1.0;
  float a = r.y * 6.28318530718;
  vec3 around = vec3(sqrt(1.0 - z * z) * cos(a), sqrt(1.0 - z * z) * sin(a), z);
  vec3 p = fieldCentre() + around * fieldRadius * (0.6 + 0.8 * r.z);
  for (int i = 0; i < 8; ++i) {
    vec3 g = gradient(p);
    p -= field(p) * g / max(dot(g, g), 1e-6);
  }
  vec3 n = normalize(gradient(p));
  vec3 tangent = normalize(cross(n, abs(n.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0)));
  position = vec4(p, 1.0);
  velocity = vec4(tangent * driftSpeed, 1.0);
  colour = vec4((0.5 + 0.5 * n) * brightness, 1.0);
}
