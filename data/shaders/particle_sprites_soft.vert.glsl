#version 430
// Program 3, vertex stage: the second particle sprite variant. Reads and
// projects particles as program 1 does, with a sprite radius of its own:
// 811 pixels at one unit of distance, shrinking with distance, never below
// one pixel. No depth of field.

layout(location = 1) uniform vec3 cameraPosition = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cameraDirection = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cameraUp = vec3(0.0, 1.0, 0.0);
layout(location = 4) uniform mat4 projection;
layout(location = 11) uniform vec3 previousPosition = vec3(1.0, 1.0, 1.0);
layout(location = 12) uniform vec3 previousDirection = vec3(0.0, 0.0, -1.0);
layout(location = 13) uniform vec3 previousUp = vec3(0.0, 1.0, 0.0);
layout(location = 100) uniform float stateSize = 256.0;
layout(location = 201) uniform float stepBeats = 0.0;
layout(location = 811) uniform float spriteSize = 1.0;
layout(location = 812) uniform float shutter = 1.0;
layout(location = 999) uniform vec4 globalVector;

// Samplers take locations of their own (1003 + unit): left to the driver they
// could land on a location that a pass sets, such as 0.
layout(location = 1003, binding = 0) uniform sampler2D positions;
layout(location = 1004, binding = 1) uniform sampler2D velocities;
layout(location = 1005, binding = 2) uniform sampler2D colours;

out Particle {
  vec4 clipNow;
  vec4 clipThen;
  vec3 colour;
  float radius;
  float distance;
} particle;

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
  particle.distance = length(p - cameraPosition);
  particle.radius = max(spriteSize / max(particle.distance, 0.001), 1.0);
  gl_Position = particle.clipNow;
}
