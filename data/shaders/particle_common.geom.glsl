#version 430
// Particle sprite programs, geometry stage, shared part: one point in, one
// quad out. Comes ahead of the program's own part (particle_sprites.geom.glsl
// or particle_sprites_soft.geom.glsl), which provides:
//   vec2 spriteExtent()          how far the quad reaches beyond the trail's
//                                ends and to its sides, in sprite radii
//   float spriteSpread(float radius, float trailPixels)   the colour's scale
//
// Drops particles that are nearly black, behind the camera or moving more
// than half a screen unit within the frame (a cut, or a particle that
// wrapped), and stretches the others into a quad from their earlier to
// their current screen position. The quad is built in pixels so sprites stay
// round whatever the picture's aspect; the fragment stage gets coordinates
// in sprite radii and the stretch.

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

vec2 spriteExtent();
float spriteSpread(float radius, float trailPixels);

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
  float spread = spriteSpread(r, len);
  vec2 extent = spriteExtent();

  for (int corner = 0; corner < 4; ++corner) {
    float s = (corner & 1) == 0 ? -1.0 : 1.0;
    float t = corner < 2 ? -1.0 : 1.0;
    vec2 pixel = centre + along * s * (halfLength + extent.x * r) + across * t * extent.y * r;
    gl_Position = vec4(pixel / toPixels, depth, 1.0);
    sprite.local = vec2(s * (halfLength / r + extent.x), t * extent.y);
    sprite.halfLength = halfLength / r;
    sprite.colour = colour * spread;
    sprite.distance = particle[0].distance;
    EmitVertex();
  }
  EndPrimitive();
}
