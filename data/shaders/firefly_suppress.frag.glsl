#version 430
// Program firefly_suppress: firefly suppression on the half-resolution reflection march.
// A glossy march is noisy: single pixels that hit a light are far brighter
// than their neighbours and would bloom into sparkles. Each pixel is clamped
// to a luminance-weighted mean of its four diagonal neighbours; higher levels
// leave the brightest one or two neighbours out of that mean (so a pair of
// fireflies cannot vouch for each other) and cap the pixel at twice the
// second brightest neighbour. Clamping only lowers: nothing is brightened.

layout(location = 0) out vec4 fragColour;

// Samplers and images take locations from 1003 up, clear of the locations
// the passes set (a linker-chosen location could be 0, the time).
layout(location = 1003, binding = 0) uniform sampler2D reflection;  // rgb, hit distance in alpha
layout(location = 1004, binding = 1) uniform sampler2D unusedInput;

layout(location = 0) uniform float time;
layout(location = 10) uniform float level = 1.0;
layout(location = 999) uniform vec4 globalVector;
layout(location = 1000) uniform vec2 texelSize;

const ivec2 kDiagonals[4] = ivec2[4](ivec2(-1, -1), ivec2(-1, 1), ivec2(1, -1), ivec2(1, 1));

float largest(vec3 c) { return max(c.r, max(c.g, c.b)); }

void main() {
  ivec2 pixel = ivec2(gl_FragCoord.xy);
  vec4 a = texelFetch(reflection, pixel, 0);
  if (level < 1.0) {
    fragColour = a;
    return;
  }
  ivec2 lastTexel = textureSize(reflection, 0) - 1;
  vec3 sum = vec3(0.0);
  float weightSum = 0.0;
  // The two brightest neighbours (colour, brightness), starting as black.
  vec3 brightest = vec3(0.0), second = vec3(0.0);
  float brightestLevel = 0.0, secondLevel = 0.0;
  for (int k = 0; k < 4; ++k) {
    vec3 q = texelFetch(reflection, clamp(pixel + kDiagonals[k], ivec2(0), lastTexel), 0).rgb;
    float w = 1.0 / (1.0 + max(0.0, dot(q, vec3(0.2126, 0.7152, 0.0722))));
    sum += w * q;
    weightSum += w;
    float b = largest(q);
    if (b > brightestLevel) {
      second = brightest;
      secondLevel = brightestLevel;
      brightest = q;
      brightestLevel = b;
    } else if (b > secondLevel) {
      second = q;
      secondLevel = b;
    }
  }
  if (level >= 2.0) {
    float w = 1.0 / (1.0 + max(0.0, dot(brightest, vec3(0.2126, 0.7152, 0.0722))));
    sum -= w * brightest;
    weightSum -= w;
  }
  if (level >= 3.0) {
    float w = 1.0 / (1.0 + max(0.0, dot(second, vec3(0.2126, 0.7152, 0.0722))));
    sum -= w * second;
    weightSum -= w;
    a.rgb = min(a.rgb, vec3(2.0 * secondLevel));
  }
  a.rgb = min(a.rgb, sum / weightSum);
  fragColour = a;
}
