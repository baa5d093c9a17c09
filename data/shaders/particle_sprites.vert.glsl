#version 430
// Program 1, vertex stage: one particle per vertex of a 65536-point draw.
//
// Particle i reads texel (i mod 256, i / 256) of the three state textures
// (position, velocity, colour). It is projected with the current camera and,
// a shutter interval earlier (velocity x beats since the last step x
// shutter factor), with the previous frame's camera, so the geometry stage
// can stretch it along its motion on screen. Its sprite radius in pixels is
// the depth-of-field circle of the post graph's bokeh pass (aperture 809,
// focus 810, largest radius 811), but never smaller than the particle's own
// projected size.

layout(location = 1) uniform vec3 cameraPosition = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cameraDirection = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cameraUp = vec3(0.0, 1.0, 0.0);
layout(location = 4) uniform mat4 projection;
layout(location = 10) uniform float fieldOfView = 60.0;
layout(location = 11) uniform vec3 previousPosition = vec3(1.0, 1.0, 1.0);
layout(location = 12) uniform vec3 previousDirection = vec3(0.0, 0.0, -1.0);
layout(location = 13) uniform vec3 previousUp = vec3(0.0, 1.0, 0.0);
layout(location = 100) uniform float stateSize = 256.0;
layout(location = 201) uniform float stepBeats = 0.0;
layout(location = 809) uniform float aperture = 0.0;
layout(location = 810) uniform float focusDistance = 2.0;
layout(location = 811) uniform float maxRadius = 1.0;
layout(location = 812) uniform float shutter = 1.0;
layout(location = 999) uniform vec4 globalVector;
layout(location = 1000) uniform vec2 texelSize;

// Samplers take locations of their own (1003 + unit): left to the driver they
// could land on a location that a pass sets, such as 0.
layout(location = 1003, binding = 0) uniform sampler2D positions;
layout(location = 1004, binding = 1) uniform sampler2D velocities;
layout(location = 1005, binding = 2) uniform sampler2D colours;

out Particle {
  vec4 clipNow;
  vec4 clipThen;
  vec3 colour;
  float radius;    // pixels
  float distance;  // from the camera, as the scene's distance in alpha
} particle;

// World size of a particle, for its smallest sprite.
const float PARTICLE_SIZE = 0.03;

mat4 viewMatrix(vec3 eye, vec3 direction, vec3 up) {
  vec3 x = normalize(cross(direction, up));
  vec3 z = -normalize(direction);
  vec3 y = cross(z, x);
  return mat4(vec4(x.x, y.x, z.x, 0.0), vec4(x.y, y.y, z.y, 0.0), vec4(x.z, y.z, z.z, 0.0),
              vec4(-dot(x, eye), -dot(y, eye), -dot(z, eye), 1.0));
}

void main() {
  int width = int(stateSize);
  ivec2 texel = ivec2(gl_VertexID % width, gl_VertexID / width);
  vec3 p = texelFetch(positions, texel, 0).xyz;
  vec3 v = texelFetch(velocities, texel, 0).xyz;
  particle.colour = texelFetch(colours, texel, 0).rgb;

  particle.clipNow = projection * viewMatrix(cameraPosition, cameraDirection, cameraUp) * vec4(p, 1.0);
  vec3 earlier = p - v * stepBeats * shutter;
  particle.clipThen = projection * viewMatrix(previousPosition, previousDirection, previousUp) * vec4(earlier, 1.0);

  float d = dot(p - cameraPosition, normalize(cameraDirection));
  float blur = abs((d - focusDistance) / focusDistance * aperture) * 720.0 * texelSize.y;
  float pixelsPerUnit = 0.5 / (tan(radians(fieldOfView) * 0.5) * texelSize.y);
  float own = PARTICLE_SIZE * pixelsPerUnit / max(d, 0.001);
  particle.radius = clamp(max(blur, own), 1.0, max(maxRadius, 1.0));
  particle.distance = length(p - cameraPosition);
  gl_Position = particle.clipNow;
}
