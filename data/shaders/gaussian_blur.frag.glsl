#version 430
// Program gaussian_blur: separable Gaussian blur, one direction per pass (location 3:
// 0 along x, 1 along y). The radius is given in pixels of a 720-line picture
// (location 700) and turned into pixels of this pass through its texel
// height and resolution divisor; sigma is a third of the radius, so the
// kernel ends where its weight is negligible. Output alpha 1; a result that
// is not finite gives 0.

in vec2 texCoord;

layout(location = 3) uniform float vertical = 0.0;
layout(location = 700) uniform float radius720 = 12.0;
layout(location = 999) uniform vec4 globalVector;
layout(location = 1000) uniform vec2 texelSize;
layout(location = 1002) uniform float divisor = 1.0;

// Samplers take locations of their own (1003 + unit): left to the driver they
// could land on a location that a pass sets, such as 0.
layout(location = 1003, binding = 0) uniform sampler2D source;

layout(location = 0) out vec4 blurred;

// Enough for a 12-pixel radius at eight times the resolution.
const int MAX_TAPS = 128;

bool finite3(vec3 v) {
  uvec3 magnitude = floatBitsToUint(v) & 0x7fffffffu;
  return all(lessThan(magnitude, uvec3(0x7f800000u)));
}

void main() {
  float radius = radius720 * 720.0 * texelSize.y / divisor;
  vec2 step = (vertical < 0.5 ? vec2(1.0, 0.0) : vec2(0.0, 1.0)) * texelSize;
  vec3 sum = texture(source, texCoord).rgb;
  float weightSum = 1.0;
  if (radius > 0.0) {
    float sigma = radius / 3.0;
    int taps = min(int(ceil(radius)), MAX_TAPS);
    for (int i = 1; i <= taps; ++i) {
      float d = float(i);
      float w = exp(-d * d / (2.0 * sigma * sigma));
      sum += w * (texture(source, texCoord + step * d).rgb + texture(source, texCoord - step * d).rgb);
      weightSum += 2.0 * w;
    }
  }
  vec3 result = sum / weightSum;
  blurred = vec4(finite3(result) ? result : vec3(0.0), 1.0);
}
