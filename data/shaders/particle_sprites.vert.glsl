// Program particle_sprites, vertex stage, own part (after particle_common.vert.glsl): the
// sprite radius in pixels is the depth-of-field circle of the post graph's
// bokeh pass (aperture 809, focus 810, largest radius 811), but never
// smaller than the particle's own projected size.

layout(location = 10) uniform float fieldOfView = 60.0;
layout(location = 809) uniform float aperture = 0.0;
layout(location = 810) uniform float focusDistance = 2.0;
layout(location = 811) uniform float maxRadius = 1.0;
layout(location = 1000) uniform vec2 texelSize;

// World size of a particle, for its smallest sprite.
const float PARTICLE_SIZE = 0.03;

float spriteRadius(vec3 position, float distance) {
  float d = dot(position - cameraPosition, normalize(cameraDirection));
  float blur = abs((d - focusDistance) / focusDistance * aperture) * 720.0 * texelSize.y;
  float pixelsPerUnit = 0.5 / (tan(radians(fieldOfView) * 0.5) * texelSize.y);
  float own = PARTICLE_SIZE * pixelsPerUnit / max(d, 0.001);
  return clamp(max(blur, own), 1.0, max(maxRadius, 1.0));
}
