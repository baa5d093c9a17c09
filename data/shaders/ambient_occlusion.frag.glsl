#version 430
// Program ambient_occlusion: screen-space ambient occlusion at half resolution. For each
// pixel a few directions in screen space (rotated by a 4 x 4 interleaved
// pattern, so neighbouring pixels sample different directions and the
// guided smoothing pass can average the noise away) are marched outwards;
// the highest horizon found in each direction, faded with distance, occludes
// the pixel. Each half-resolution pixel reads one full-resolution G-buffer
// sample, chosen by the same pattern.

layout(location = 0) out vec4 fragColour;

// Samplers and images take locations from 1003 up, clear of the locations
// the passes set (a linker-chosen location could be 0, the time).
layout(location = 1003, binding = 0) uniform sampler2D colourDistance;  // G-buffer 0: distance in alpha
layout(location = 1004, binding = 1) uniform sampler2D normalMetallic;  // G-buffer 1: world normal in rgb

layout(location = 0) uniform float time;
layout(location = 1) uniform vec3 cameraPosition = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cameraDirection = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cameraUp = vec3(0.0, 1.0, 0.0);
layout(location = 4) uniform float fieldOfView = 60.0;
layout(location = 11) uniform float radius = 0.1;
layout(location = 12) uniform float radiusInPixels = 0.0;  // 0: radius in world units
layout(location = 14) uniform float steps = 11.0;
layout(location = 15) uniform float farDistance = 1000.0;
layout(location = 17) uniform float directions = 7.0;
layout(location = 18) uniform float orthographicBlend = 0.0;
layout(location = 19) uniform float orthographicHeight = 100.0;
layout(location = 999) uniform vec4 globalVector;
layout(location = 1000) uniform vec2 texelSize;  // of this half-resolution pass

const float kTwoPi = 6.2831853;

float halfTangent() { return tan(1.57075 * fieldOfView / 180.0); }

// Camera-space position of the surface seen at texture coordinate t (of the
// full picture) at view distance d.
vec3 viewPosition(vec2 t, float d) {
  vec2 aspect = vec2(texelSize.y / texelSize.x, 1.0);
  vec3 ray = normalize(vec3((t - 0.5) * aspect, -0.5 / halfTangent()));
  float b = orthographicBlend;
  ray = mix(ray, vec3(0.0, 0.0, -1.0), clamp(b, 0.0, 1.0));
  return ray * d + b * 0.5 * halfTangent() * orthographicHeight * vec3(2.0 * t - 1.0, 0.0);
}

// The G-buffer texel under texture coordinate t, as (position, distance).
// The G-buffer has no mip levels, so every tap reads level 0.
vec3 positionAt(vec2 t) {
  ivec2 size = textureSize(colourDistance, 0);
  ivec2 texel = clamp(ivec2(floor(t * vec2(size))), ivec2(0), size - 1);
  float d = texelFetch(colourDistance, texel, 0).a;
  return viewPosition((vec2(texel) + 0.5) / vec2(size), d);
}

void main() {
  ivec2 pixel = ivec2(gl_FragCoord.xy);
  ivec2 u = pixel % 4 + 400;
  float s = float(((3 * u.x) ^ (u.y + u.x * u.y)) * 10);
  ivec2 o = ivec2((u.x ^ u.y) % 2, (u.x ^ (u.y + 1)) % 2);

  ivec2 fullSize = textureSize(colourDistance, 0);
  ivec2 full = clamp(2 * pixel + o, ivec2(0), fullSize - 1);
  vec2 t = (vec2(full) + 0.5) / vec2(fullSize);
  float distance = texelFetch(colourDistance, full, 0).a;
  vec3 centre = viewPosition(t, distance);

  vec3 right = normalize(cross(normalize(cameraDirection), cameraUp));
  vec3 worldNormal = normalize(texelFetch(normalMetallic, full, 0).rgb);
  vec3 n = vec3(dot(worldNormal, right), dot(worldNormal, cameraUp), dot(worldNormal, -cameraDirection));

  // Radius in pixels of this pass, and the world radius it stands for.
  float r = radius;
  if (radiusInPixels == 0.0) r /= halfTangent() * texelSize.y * distance;
  r = max(r, 2.0 * steps);
  int count = int(min(steps, floor(r / 2.0)));
  float jitter = fract(s / 27400.2);
  float worldRadius = length(centre - viewPosition(t + vec2(r * texelSize.x, 0.0), distance));

  float sum = 0.0;
  float weight = 0.9;
  float angle = s;
  int directionCount = int(directions);
  for (int k = 0; k < directionCount; ++k) {
    angle += kTwoPi / directions;
    vec2 along = vec2(cos(angle), sin(angle));
    float highest = 0.0;
    float nearest = 0.0;
    for (int i = 0; i < count; ++i) {
      float reach = 1.5 + (float(i) + jitter) * (float(i) + jitter) / float((count + 1) * (count + 1)) * r;
      vec3 d = positionAt(t + along * reach * texelSize) - centre;
      float falloff = clamp(1.0 - pow(length(d) / worldRadius, 2.0), 0.0, 1.0);
      float horizon = clamp(dot(n, normalize(d)) * (4.0 / kTwoPi) * 1.2 - 0.2, 0.0, 1.0) * falloff;
      highest = max(highest, horizon);
      nearest = max(nearest, falloff);
    }
    sum += clamp(highest, 0.0, 1.0) * (nearest + 0.3);
    weight += nearest + 0.3;
  }
  fragColour = vec4(vec3(clamp(1.0 - 1.2 * sum / weight, 0.0, 1.0)), 1.0);
}
