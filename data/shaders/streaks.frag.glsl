#version 430
// Program 22: streaks. At a quarter of the resolution, a long symmetric blur
// along one direction with weights (1 - d)^3 turns highlights into anamorphic
// lens streaks; the blur pyramid joins with a much sharper profile, which
// gives the streak a bright core. The result is scaled down here and weighted
// again by the final composite.

in vec2 texCoord;
layout(location = 0) out vec4 fragColour;

// Samplers and images take locations from 1003 up, clear of the locations
// the passes set (a linker-chosen location could be 0, the time).
layout(location = 1003, binding = 0) uniform sampler2D glowState;  // bound by the graph, not read
layout(location = 1004, binding = 1) uniform sampler2D frame;      // post graph node 7
layout(location = 1005, binding = 2) uniform sampler2D blurPyramid;

layout(location = 1) uniform float halfLength = 100.0;  // texels
layout(location = 2) uniform vec2 direction = vec2(1.0, 0.0);
layout(location = 809) uniform float streakSwitch = 1.0;
layout(location = 999) uniform vec4 globalVector;
layout(location = 1000) uniform vec2 texelSize;

void main() {
  vec2 t = texCoord;
  // The taps below follow a per-pixel continue, where implicit derivatives
  // are undefined: their footprint is taken here, in uniform control flow
  // (a tap's coordinate moves with the pixel exactly as t does).
  vec2 tdx = dFdx(t), tdy = dFdy(t);
  if (abs(streakSwitch) < 0.0001) {
    fragColour = texture(frame, t);
    return;
  }
  vec4 sum = vec4(0.0);
  float weightSum = 0.0;
  for (float i = -halfLength; i <= halfLength; i += 1.0) {
    vec2 q = t + direction * i * texelSize;
    if (any(lessThan(q, vec2(0.0))) || any(greaterThan(q, vec2(1.0)))) continue;
    float a = pow(1.0 - abs(i / halfLength), 3.0);
    float b = 10.0 * a * a * a * a;
    sum += 0.05 * (a * textureGrad(frame, q, tdx, tdy) + b * textureGrad(blurPyramid, q, tdx, tdy));
    weightSum += a + b;
  }
  vec4 result = sum / weightSum;
  if (any(isnan(result)) || any(isinf(result))) result = vec4(0.0);
  fragColour = vec4(result.rgb, 1.0);
}
