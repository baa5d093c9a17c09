#version 430
// Program line_blur: blurs unit 1 along one direction (location 2) over
// a half-length of (location 1) texels with triangular weights, a cheap
// anamorphic streak; taps that fall outside the picture are left out. The
// pass is off (unit 1 passes through) while |location 809| is below 0.0001.
// Output alpha 1; a result that is not finite gives 0.

in vec2 uv;

layout(location = 1) uniform float halfLength = 100.0;
layout(location = 2) uniform vec2 direction = vec2(1.0, 0.0);
layout(location = 809) uniform float enabled = 1.0;
layout(location = 999) uniform vec4 globalVector;
layout(location = 1000) uniform vec2 texelSize;

// Samplers take locations of their own (1003 + unit): left to the driver they
// could land on a location that a pass sets, such as 0.
layout(location = 1004, binding = 1) uniform sampler2D source;

layout(location = 0) out vec4 blurred;

const float MAX_HALF_LENGTH = 512.0;

bool finite4(vec4 v) {
  uvec4 magnitude = floatBitsToUint(v) & 0x7fffffffu;
  return all(lessThan(magnitude, uvec4(0x7f800000u)));
}

void main() {
  // The taps below follow a per-pixel continue, where implicit derivatives
  // are undefined: their footprint is taken here, in uniform control flow
  // (a tap's coordinate moves with the pixel exactly as uv does).
  vec2 uvdx = dFdx(uv), uvdy = dFdy(uv);
  if (abs(enabled) < 0.0001) {
    blurred = texture(source, uv);
    return;
  }
  float n = floor(clamp(halfLength, 0.0, MAX_HALF_LENGTH));
  vec4 sum = vec4(0.0);
  float weightSum = 0.0;
  for (float i = -n; i <= n; i += 1.0) {
    vec2 q = uv + direction * i * texelSize;
    if (any(lessThan(q, vec2(0.0))) || any(greaterThan(q, vec2(1.0)))) continue;
    float w = 1.0 - abs(i) / (n + 1.0);
    sum += w * textureGrad(source, q, uvdx, uvdy);
    weightSum += w;
  }
  vec4 result = sum / weightSum;
  blurred = vec4(finite4(result) ? result.rgb : vec3(0.0), 1.0);
}
