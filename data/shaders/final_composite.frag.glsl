#version 430
// Program 15: final composite. The last pass of the post graph draws the
// finished picture into the window: it folds the streaks and the blur pyramid
// into the lens-blurred colour, exposes and tone-maps it, adds film grain,
// grades it (lift, gamma, gain, saturation per tonal range, a directional
// tint), darkens the corners, adds the flare where the shaded frame outshines
// the adapted glow state, fades, dithers and encodes to sRGB. Every setting is
// a parameter-bound uniform, so the whole grade follows the timeline.
// Two hooks of the scene files' grades sit in the composite's spare inputs:
// a flash (804) that adds light, bloom around the highlights and white on
// them, so a hit brightens the picture without lifting its blacks, and a
// black point (997) that grades the darkest tones down to deep black.
// With 991 = 9 it instead shows the per-tile work counters and clears them.

in vec2 texCoord;
layout(location = 0) out vec4 fragColour;

// Samplers and images take locations from 1003 up, clear of the locations
// the passes set (a linker-chosen location could be 0, the time).
layout(location = 1003, binding = 0) uniform sampler2D streaks;       // post graph node 10
layout(location = 1004, binding = 1) uniform sampler2D mainColour;    // node 7, after the lens blur
layout(location = 1005, binding = 2) uniform sampler2D glowState;     // node 9, the adapted glow
layout(location = 1006, binding = 3) uniform sampler2D blurPyramid;   // node 8, levels 0 to 7
layout(location = 1007, binding = 4) uniform sampler2D shadedFrame;   // node 0, as the scene graph left it
layout(location = 1008, binding = 0, rgba16f) uniform image2D scratchImage;
layout(location = 1009, binding = 1, r32i) uniform coherent iimage2D tileCounterImage;

layout(location = 0) uniform float time;
layout(location = 1) uniform vec3 cameraPosition;
layout(location = 2) uniform vec3 cameraDirection;
layout(location = 3) uniform vec3 cameraUp;
layout(location = 4) uniform float fieldOfView;
layout(location = 200) uniform float flareThresholdScale = 0.1;
layout(location = 800) uniform vec3 lift = vec3(0.0);
layout(location = 801) uniform vec3 gamma = vec3(1.0);
layout(location = 802) uniform vec3 gain = vec3(1.0);
layout(location = 803) uniform float saturation = 1.0;
layout(location = 804) uniform float flash = 0.0;
layout(location = 805) uniform float exposure = 1.0;
layout(location = 807) uniform float vignetteScale = 0.0;
layout(location = 808) uniform float vignetteShape = 0.0;
layout(location = 809) uniform float streakWeight = 0.1;
layout(location = 810) uniform float grainStrength = 0.0;
layout(location = 811) uniform float pyramidMix = 0.1;
layout(location = 812) uniform float pyramidLevelExponent = 0.0;
layout(location = 813) uniform float ditherSwitch = 1.0;
layout(location = 815) uniform vec4 fade = vec4(0.0);
layout(location = 829) uniform vec3 tintGammaA = vec3(1.0);
layout(location = 830) uniform vec3 tintGammaB = vec3(1.0);
layout(location = 831) uniform float tintAngle = 0.0;
layout(location = 832) uniform float tintAmount = 0.0;
layout(location = 900) uniform vec2 frameArrayA[8];
layout(location = 910) uniform vec2 frameArrayB[8];
layout(location = 920) uniform vec2 frameArrayC[8];
layout(location = 930) uniform float curvePower = 1.0;
layout(location = 931) uniform float curveA = 0.15;
layout(location = 932) uniform float curveB = 0.4;
layout(location = 933) uniform float curveC = 0.16;
layout(location = 934) uniform float curveD = 1.0;
layout(location = 935) uniform float curveE = 0.025;
layout(location = 936) uniform float curveF = 0.25;
layout(location = 937) uniform float whitePoint = 8.0;
layout(location = 964) uniform float flareWeight = 0.0;
// The project binds 958 to 963 (the image layer settings the scene reads
// itself); the composite does not read them. Declared so that the binding
// upload addresses real uniforms.
layout(location = 958) uniform float unusedBinding958;
layout(location = 959) uniform float unusedBinding959;
layout(location = 960) uniform vec2 unusedBinding960;
layout(location = 961) uniform float unusedBinding961;
layout(location = 962) uniform float unusedBinding962;
layout(location = 963) uniform vec3 unusedBinding963;
layout(location = 990) uniform float counterScale = 80.0;
layout(location = 991) uniform float diagnosticView = 0.0;
layout(location = 992) uniform float shadowSaturation = 1.0;
layout(location = 993) uniform float midSaturation = 1.0;
layout(location = 994) uniform float highlightSaturation = 1.0;
layout(location = 995) uniform vec2 rectangleEnd;
layout(location = 996) uniform vec2 rectangleStart;
layout(location = 997) uniform float blackPoint = 0.0;
layout(location = 999) uniform vec4 globalVector;
layout(location = 1000) uniform vec2 texelSize;
layout(location = 1013) uniform int frameIndex;

const vec3 kLuma = vec3(0.2126, 0.7152, 0.0722);
// The glow state's cone sensitivities and recovery rates (as in the feedback_glow program).
const vec3 kSensitivity = vec3(0.0012, 0.00014, 0.00000055);
const vec3 kRecovery = vec3(0.69, 1.4, 5.5);

float luma(vec3 c) { return dot(c, kLuma); }

vec3 toneCurve(vec3 x) {
  return (x * (curveA * x + curveC * curveB) + curveD * curveE)
             / (x * (curveA * x + curveB) + curveD * curveF)
         - curveE / curveF;
}

// Integer lattice hash, -0.5 to about 1.5.
float latticeHash(ivec3 cell) {
  uint n = uint(cell.x + 57 * cell.y + 113 * cell.z);
  n = n ^ (n << 13u);
  n = (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7fffffffu;
  return float(n) / 1.07374e9 - 0.5;
}

float screenHash(vec2 p) {
  return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5);
}

float encodeSrgb(float x) {
  return x < 0.0031308 ? 12.92 * x : 1.055 * pow(abs(x), 1.0 / 2.4) - 0.055;
}

vec3 falseColour(float x) {
  float t = clamp(x, 0.0, 1.0);
  return clamp(vec3(sqrt(t), t * t * t, max(sin(1.75 * 3.14159265 * t), pow(t, 12.0))), 0.0, 1.0);
}

// Shows the counter of this pixel's 4 x 8 tile and clears it. Every pixel of
// the tile must see the counter before it is cleared, and fragments run in no
// fixed order, so each pixel adds one visit in the counter's top byte with an
// atomic add (which also returns the counter) and the tile's last visitor
// clears it.
vec4 tileCounterView() {
  const int kVisit = 1 << 24;
  ivec2 pixel = ivec2(gl_FragCoord.xy);
  ivec2 tile = pixel / ivec2(4, 8);
  ivec2 screenSize = ivec2(round(1.0 / texelSize));
  ivec2 tileSpan = clamp(screenSize - tile * ivec2(4, 8), ivec2(1), ivec2(4, 8));
  int before = imageAtomicAdd(tileCounterImage, tile, kVisit);
  if (int(uint(before) >> 24u) + 1 >= tileSpan.x * tileSpan.y) imageAtomicExchange(tileCounterImage, tile, 0);
  int counter = before & (kVisit - 1);
  return vec4(falseColour(float(counter) / counterScale), 1.0);
}

void main() {
  if (int(diagnosticView) == 9) {
    fragColour = tileCounterView();
    return;
  }
  vec2 uv = texCoord;

  // 1. The blur pyramid, its levels weighted by (level + 1)^exponent.
  vec4 blurred = vec4(0.0);
  float blurWeight = 0.0;
  for (int level = 0; level < 8; ++level) {
    float w = pow(float(level + 1), pyramidLevelExponent);
    blurred += w * textureLod(blurPyramid, uv, float(level));
    blurWeight += w;
  }
  blurred /= blurWeight;

  // 2. Combine and expose.
  vec4 p = mix(texture(mainColour, uv), blurred, pyramidMix) + texture(streaks, uv) * streakWeight;
  p = max(p, 0.0) * exposure;

  // The flash's bloom: the wide levels of the pyramid, above a knee, added
  // to what is already lit (weighted by the pixel's own light), so the
  // highlights and their surroundings swell and the shadows keep their black.
  if (flash > 0.0) {
    vec3 halo = 0.5 * (textureLod(blurPyramid, uv, 4.0).rgb + textureLod(blurPyramid, uv, 6.0).rgb) * exposure;
    float lit = smoothstep(0.02, 0.4, luma(p.rgb));
    p.rgb += flash * max(halo - 0.05, 0.0) * 3.0 * lit;
  }

  // 3. Filmic tone curve, normalised to the white point.
  p.rgb = pow(p.rgb, vec3(curvePower));
  p.rgb = toneCurve(p.rgb) / toneCurve(vec3(whitePoint));
  p.a = 1.0;

  // The flash's white: the highlights (and the upper mid-tones, less) burn
  // towards white; tones below a quarter of the range do not move.
  if (flash > 0.0) {
    float lit = smoothstep(0.08, 0.7, luma(p.rgb));
    p.rgb = mix(p.rgb, vec3(1.0), clamp(flash * lit * lit, 0.0, 1.0));
  }

  // 4. Film grain, a new pattern every frame.
  float grain = latticeHash(ivec3(ivec2(floor(uv * 10000.0)), frameIndex * 10000));
  p = p * (1.0 + 0.08 * grain * grainStrength) + 0.003 * grain * grainStrength;

  // 5. Lift, gamma, gain.
  p.rgb = max(p.rgb, 0.0);
  vec3 lifted = 0.2 * lift;
  p.rgb = pow(clamp(gain * p.rgb + lifted * (1.0 - gain * p.rgb), 0.0, 1.0), 1.0 / gamma);
  // Black point: tones below it go to black, the rest stretch to keep white.
  if (blackPoint > 0.0) p.rgb = max(p.rgb - blackPoint, 0.0) / max(1.0 - blackPoint, 1e-3);

  // 6. Saturation, weighted separately in shadows, mid-tones and highlights.
  float y = luma(p.rgb);
  float s = saturation * (shadowSaturation * clamp(1.0 - 2.0 * y, 0.0, 1.0)
                          + midSaturation * clamp(1.0 - 2.0 * abs(0.5 - y), 0.0, 1.0)
                          + highlightSaturation * clamp(2.0 * y - 1.0, 0.0, 1.0));
  p.rgb = y + s * (p.rgb - y);

  // 7. Directional tint: a per-channel gamma that changes across the screen.
  p.rgb = clamp(p.rgb, 0.000001, 0.9999);
  float across = clamp(dot(vec2(cos(tintAngle), sin(tintAngle)), 2.0 * uv - 1.0) * sign(tintAmount), -1.0, 1.0);
  vec3 tintGamma = mix(tintGammaA, tintGammaB, 0.5 + 0.5 * across);
  p.rgb = mix(p.rgb, pow(p.rgb, 1.0 / tintGamma), abs(tintAmount));

  // 8. Vignette; scale 0 switches it off.
  float vx = abs(2.0 * (uv.x - 0.5) * vignetteScale);
  float vy = abs(2.0 * (uv.y - 0.5) * vignetteScale);
  float shape = pow(20.0, vignetteShape);
  p *= max(0.0, 1.0 - pow(vx, shape) - pow(vy, shape));

  // 9. Flare: the light of the shaded frame above the adapted glow's
  // equilibrium, through a cone-to-display matrix.
  vec3 drive = kSensitivity * (10.0 * flareThresholdScale * texture(shadedFrame, uv).rgb);
  vec3 threshold = drive / (drive + kRecovery);
  vec3 excess = max(vec3(0.0), texture(glowState, uv).rgb - threshold);
  vec3 flare = vec3(max(0.0, dot(excess, vec3(1.14, -1.18, 0.36))),
                    max(0.0, dot(excess, vec3(-0.08, 1.02, 0.18))),
                    max(0.0, dot(excess, vec3(0.3, -0.11, 1.25))));
  p.rgb += pow(flare, vec3(1.0 / 1.2)) * flareWeight;

  // 10. Fade towards a colour.
  p = mix(p, fade, fade.a);

  // 11. Dither to hide 8-bit banding; black stays black.
  if (ditherSwitch > 0.0) {
    float f = fract(float(frameIndex) / 60.0);
    float d = (screenHash(uv + 0.07 * f) + screenHash(uv + 0.11 * f)) / 2.0;
    p.rgb += 1.4 * (d - 1.0 + 0.5 * clamp(2.0 * 255.0 * p.rgb, 0.0, 1.0)) / 255.0;
  }

  // 12. sRGB encoding. The window is opaque: grain, vignette and fade have
  // moved the alpha along with the colour, but the picture leaves with 1.
  fragColour = vec4(encodeSrgb(p.r), encodeSrgb(p.g), encodeSrgb(p.b), 1.0);
}
