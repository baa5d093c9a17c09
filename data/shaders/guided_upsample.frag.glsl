#version 430
// Program guided_upsample: guided smoothing of the half-resolution ambient occlusion. The
// occlusion pass is noisy by design (a rotating 4 x 4 sample pattern); this
// pass averages each 4 x 4 block, weighting every sample by how closely its
// surface matches the centre's in normal and distance, so the noise goes and
// the edges stay. The sky has no surface and is never occluded.

layout(location = 0) out vec4 fragColour;

// Samplers and images take locations from 1003 up, clear of the locations
// the passes set (a linker-chosen location could be 0, the time).
layout(location = 1003, binding = 0) uniform sampler2D occlusion;       // half resolution, grey
layout(location = 1004, binding = 1) uniform sampler2D colourDistance;  // G-buffer 0: distance in alpha
layout(location = 1005, binding = 2) uniform sampler2D normalMetallic;  // G-buffer 1: normal in rgb

layout(location = 999) uniform vec4 globalVector;
layout(location = 1000) uniform vec2 texelSize;

void main() {
  ivec2 pixel = ivec2(gl_FragCoord.xy);
  ivec2 lastHalf = textureSize(occlusion, 0) - 1;
  ivec2 lastFull = textureSize(colourDistance, 0) - 1;
  ivec2 full = min(2 * pixel, lastFull);
  float d = texelFetch(colourDistance, full, 0).a;
  vec3 n = texelFetch(normalMetallic, full, 0).rgb;
  if (dot(n, n) < 0.2) {
    fragColour = vec4(1.0);
    return;
  }
  float sum = 0.0;
  float weightSum = 0.0;
  for (int y = -2; y <= 1; ++y) {
    for (int x = -2; x <= 1; ++x) {
      ivec2 halfPixel = clamp(pixel + ivec2(x, y), ivec2(0), lastHalf);
      ivec2 fullPixel = clamp(2 * (pixel + ivec2(x, y)), ivec2(0), lastFull);
      vec3 n2 = texelFetch(normalMetallic, fullPixel, 0).rgb;
      if (dot(n2, n2) <= 0.001) continue;
      float d2 = texelFetch(colourDistance, fullPixel, 0).a;
      float w = 1.0 / (1.0 + 5.0 * length(n - n2)) * (1.0 / (1.0 + 50.0 * abs(d2 - d) / d));
      sum += w * texelFetch(occlusion, halfPixel, 0).r;
      weightSum += w;
    }
  }
  fragColour = vec4(vec3(sum / weightSum), 1.0);
}
