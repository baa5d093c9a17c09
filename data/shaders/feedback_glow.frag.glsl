#version 430
// Program feedback_glow: feedback glow. The post graph's feedback node keeps a per-pixel
// glow state (unit 31) that adapts towards the light of the current frame like
// the eye's three cone channels: each channel relaxes exponentially towards an
// equilibrium set by the incoming light, at a rate that grows with that light.
// The final composite compares this slowly adapting state with the shaded frame
// to decide where the flare spills.

in vec2 clipPosition;
in vec2 texCoord;
layout(location = 0) out vec4 fragColour;

// Samplers and images take locations from 1003 up, clear of the locations
// the passes set (a linker-chosen location could be 0, the time).
layout(location = 1003, binding = 0) uniform sampler2D lensBlurredFrame;  // post graph node 7
layout(location = 1004, binding = 1) uniform sampler2D blurPyramid;       // post graph node 8, mipmapped
layout(location = 1005, binding = 31) uniform sampler2D previousState;    // state written by the previous render

layout(location = 200) uniform float glowGain = 0.1;
layout(location = 201) uniform float adaptationRate = 1.0;
layout(location = 800) uniform float beatsSinceLastFrame = 0.05;
layout(location = 999) uniform vec4 globalVector;
layout(location = 1000) uniform vec2 texelSize;

// Light to cone response (columns are the responses to r, g and b).
const mat3 kConeResponse = mat3(vec3(17.88, 43.51, 4.119),
                                vec3(3.456, 27.15, 3.867),
                                vec3(0.02996, 0.1843, 1.467));
const vec3 kSensitivity = vec3(0.0012, 0.00014, 0.00000055);
const vec3 kRecovery = vec3(0.69, 1.4, 5.5);

bool isFinite(vec3 v) {
  return !any(isnan(v)) && !any(isinf(v));
}

void main() {
  // The state is read texel for texel: it is never filtered, or it would
  // smear a little more every frame.
  ivec2 statePixel = ivec2(floor((clipPosition * 0.5 + 0.5) / texelSize));
  vec3 state = texelFetch(previousState, statePixel, 0).rgb;

  vec3 light = 4.0 * (texture(lensBlurredFrame, texCoord).rgb
                      + 1.5 * texture(blurPyramid, texCoord, 0.5).rgb
                      + 1.5 * texture(blurPyramid, texCoord, 2.5).rgb) * glowGain;
  vec3 cone = kConeResponse * light;

  // A paused clock must not freeze the glow: at least one 60 Hz frame passes.
  float timeStep = adaptationRate * max(beatsSinceLastFrame, 1.0 / 60.0);
  vec3 drive = kSensitivity * cone;
  vec3 equilibrium = drive / (drive + kRecovery);
  vec3 retention = exp(-(drive + kRecovery) * timeStep);
  vec3 newState = state * retention + (1.0 - retention) * equilibrium;

  // One bad pixel would otherwise live on in the state forever.
  fragColour = isFinite(newState) ? vec4(newState, 0.0) : vec4(0.0);
}
