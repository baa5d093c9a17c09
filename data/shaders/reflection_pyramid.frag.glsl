#version 430
// Program reflection_pyramid: one level of the reflection pyramid. The mip-chain node runs it
// for level 0 from the (firefly-suppressed) half-resolution reflection march
// and then for each smaller level from the one above. Unlike a box filter,
// each level averages only taps whose mirror ray matches the centre's under a
// GGX lobe of the tap's roughness, and whose depth is close, so a coarse level
// is a blurred reflection of the same surface, not a blend across edges. A
// second output carries the averaged mirror-normal direction and the weight
// found, which the resolve uses as the level's confidence.

in vec2 texCoord;
layout(location = 0) out vec4 colourOut;
layout(location = 1) out vec4 directionOut;

// Samplers and images take locations from 1003 up, clear of the locations
// the passes set (a linker-chosen location could be 0, the time).
layout(location = 1003, binding = 0) uniform sampler2D reflectionColour;  // rgb, hit distance in alpha
layout(location = 1004, binding = 1) uniform sampler2D directionWeight;   // unit direction, weight
layout(location = 1005, binding = 2) uniform sampler2D colourDistance;    // G-buffer 0: distance in alpha
layout(location = 1006, binding = 3) uniform sampler2D emissionRoughness; // G-buffer 2: roughness in alpha

layout(location = 1) uniform vec3 cameraPosition = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cameraDirection = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cameraUp = vec3(0.0, 1.0, 0.0);
layout(location = 4) uniform float fieldOfView = 60.0;
layout(location = 10) uniform float depthTolerance = 1.0;
layout(location = 39) uniform float jitterSwitch = 1.0;
layout(location = 999) uniform vec4 globalVector;
layout(location = 1000) uniform vec2 texelSize;  // of the level being written
layout(location = 1001) uniform float sourceLevel = 0.0;
layout(location = 1013) uniform int frameIndex;

// The scene's 64-frame Hammersley jitter, in -1 .. 1.
vec2 frameJitter() {
  uint k = (uint(frameIndex) * 0x6C978965u) & 63u;
  float radicalInverse = float(bitfieldReverse(k)) * (1.0 / 4294967296.0);
  return vec2(float(k) / 64.0, radicalInverse) * 2.0 - 1.0 + 1.0 / 64.0;
}

vec3 safeDirection(vec3 v) {
  vec3 n = normalize(v);
  return any(isnan(n)) ? vec3(0.0, 0.0, 1.0) : n;
}

void main() {
  float level = sourceLevel;
  vec2 t = texCoord;
  vec2 rayT = t + (jitterSwitch > 0.0 ? frameJitter() * texelSize : vec2(0.0));
  vec2 aspect = vec2(texelSize.y / texelSize.x, 1.0);
  vec3 cameraRay = normalize(vec3((rayT - 0.5) * aspect, -0.5 / tan(1.57075 * fieldOfView / 180.0)));
  vec3 right = cross(cameraDirection, cameraUp);
  vec3 ray = normalize(right * cameraRay.x + cameraUp * cameraRay.y - cameraDirection * cameraRay.z);

  vec4 centreDirection = textureLod(directionWeight, t, level);
  vec3 n = safeDirection(centreDirection.xyz);
  float centreWeight = level >= 1.0 ? 2.0 * centreDirection.w : 2.0;
  vec4 colourSum = centreWeight * textureLod(reflectionColour, t, level);
  vec3 directionSum = centreWeight * n;
  float weightSum = centreWeight;

  float centreDistance = textureLod(colourDistance, t, 0.0).a;
  vec3 mirror = reflect(ray, n);
  const vec2 kTaps[4] = vec2[4](vec2(0.5, 0.0), vec2(-0.5, 0.0), vec2(0.0, 0.5), vec2(0.0, -0.5));
  for (int i = 0; i < 4; ++i) {
    vec2 q = t + kTaps[i] * texelSize;
    vec4 tapDirection = textureLod(directionWeight, q, level);
    vec3 tapN = normalize(tapDirection.xyz);
    if (any(isnan(tapN))) continue;
    float relativeDepth = (textureLod(colourDistance, q, 0.0).a - centreDistance) / centreDistance;
    float k = dot(reflect(ray, tapN), mirror);
    float rho = max(0.05, textureLod(emissionRoughness, q, 0.5 * level).a);
    float alpha2 = rho * rho * rho * rho;
    float lobe = (k * k * (alpha2 - 1.0) + 1.0);
    float w = clamp(alpha2 / (lobe * lobe), 0.0, 1.0);
    if (level >= 1.0) w *= tapDirection.w;
    w *= clamp(1.0 - abs(relativeDepth) / depthTolerance, 0.0, 1.0);
    colourSum += w * textureLod(reflectionColour, q, level);
    directionSum += w * tapN;
    weightSum += w;
  }
  if (!(weightSum > 0.0)) {
    colourOut = vec4(0.0);
    directionOut = vec4(0.0);
    return;
  }
  colourOut = colourSum / (weightSum + 0.001);
  directionOut = vec4(normalize(directionSum), weightSum / 6.0);
}
