#version 430
// Program 1, geometry stage: one point in, one quad out.
//
// Drops particles that are nearly black, behind the camera or moving more
// than half a screen unit within the frame (a cut, or a particle that
// wrapped), and stretches the others into a quad from their earlier to
// their current screen position. The quad is built in pixels so sprites stay
// round whatever the picture's aspect; the fragment stage gets coordinates
// in sprite radii and the stretch, and the colour scaled so that a sprite
// keeps its energy however wide it is blurred or stretched.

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
  vec2 local;        // in radii: along the motion, across it
  float halfLength;  // half the stretch, in radii
  vec3 colour;
  float distance;
} sprite;

// The hexagon's corner lies 1 / cos 30 degrees out.
const float CORNER = 1.1547;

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
  // Energy of a radius-1 sprite, spread over the blurred, stretched shape.
  float spread = 1.0 / (r * r * (1.0 + len / (1.7 * r)));

  for (int corner = 0; corner < 4; ++corner) {
    float s = (corner & 1) == 0 ? -1.0 : 1.0;
    float t = corner < 2 ? -1.0 : 1.0;
    vec2 pixel = centre + along * s * (halfLength + CORNER * r) + across * t * r;
    gl_Position = vec4(pixel / toPixels, depth, 1.0);
    sprite.local = vec2(s * (halfLength / r + CORNER), t);
    sprite.halfLength = halfLength / r;
    sprite.colour = colour * spread;
    sprite.distance = particle[0].distance;
    EmitVertex();
  }
  EndPrimitive();
}
