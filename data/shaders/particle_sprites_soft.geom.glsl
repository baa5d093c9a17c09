#version 430
// Program 3, geometry stage: drops nearly black particles, particles behind
// the camera and particles that moved more than half a screen unit, and
// stretches the rest into a quad along their screen motion, built in pixels
// (round sprites at any aspect), with coordinates in sprite radii.

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

layout(location = 1000) uniform vec2 texelSize;

in Particle {
  vec4 clipNow;
  vec4 clipThen;
  vec3 colour;
  float radius;
  float distance;
} particle[];

out Sprite {
  vec2 local;
  float halfLength;
  vec3 colour;
  float distance;
} sprite;

// The soft disc fades out by two radii.
const float EXTENT = 2.0;

void main() {
  vec3 colour = particle[0].colour;
  if (length(colour) <= 0.01) return;
  vec4 now = particle[0].clipNow;
  vec4 then = particle[0].clipThen;
  if (now.w <= 0.0 || then.w <= 0.0) return;
  vec2 a = now.xy / now.w;
  vec2 b = then.xy / then.w;
  if (length(b - a) > 0.5) return;

  vec2 toPixels = 0.5 / texelSize;
  vec2 axis = (a - b) * toPixels;
  float len = length(axis);
  vec2 along = len > 0.0001 ? axis / len : vec2(1.0, 0.0);
  vec2 across = vec2(-along.y, along.x);
  float r = particle[0].radius;
  float halfLength = 0.5 * len;
  vec2 centre = 0.5 * (a + b) * toPixels;
  float depth = now.z / now.w;
  float spread = 1.0 / (1.0 + len / (2.5 * r));

  for (int corner = 0; corner < 4; ++corner) {
    float s = (corner & 1) == 0 ? -1.0 : 1.0;
    float t = corner < 2 ? -1.0 : 1.0;
    vec2 pixel = centre + along * s * (halfLength + EXTENT * r) + across * t * EXTENT * r;
    gl_Position = vec4(pixel / toPixels, depth, 1.0);
    sprite.local = vec2(s * (halfLength / r + EXTENT), t * EXTENT);
    sprite.halfLength = halfLength / r;
    sprite.colour = colour * spread;
    sprite.distance = particle[0].distance;
    EmitVertex();
  }
  EndPrimitive();
}
