#version 430
// Mesh G-buffer program, fragment stage: one of four materials (plain,
// emissive texture layer pulsing with the beat, textured with a normal map,
// the procedural ring glow of the thruster nozzles) or a diagnostic view,
// written to the four G-buffer textures in the layout the scene program uses.
//
// The image array has one level, no mipmaps: where the craft is small on
// screen its panel lines and strips would alias, so every layer is read
// through a box filter over the pixel's footprint (up to 4 x 4 taps).
// The hull carries its own key and rim (12 and 100): a warm key from above
// the camera's left and a cool rim round the silhouette, both relative to
// the camera, so every shot of the craft has them whatever the scene's
// lights do. They are added to the emission; the strips and the nozzles,
// which glow on their own, take none.

layout(location = 0) uniform float time;  // demo time in beats
layout(location = 20) uniform float diagnosticView = 0.0;  // 1 normals, 2 texture coordinates
layout(location = 101) uniform vec3 baseColor = vec3(1.0, 1.0, 1.0);
layout(location = 102) uniform float metallic = 0.0;
layout(location = 103) uniform float roughness = 1.0;
layout(location = 104) uniform vec3 emission = vec3(0.0, 0.0, 0.0);
layout(location = 105) uniform float materialMode = 0.0;  // negative: face normals
layout(location = 106) uniform float textureLayer = 0.0;
layout(location = 108) uniform float stripPulse = 0.8;  // depth of the beat pulse of mode 1, 0 steady
layout(location = 109) uniform float emissionScale = 1000.0;
layout(location = 250) uniform vec3 ringColor = vec3(0.0, 1.0, 5.0);
layout(location = 251) uniform float ringPhase = 1.0;
layout(location = 252) uniform float ringNoise = 1.0;

// Fed by the parameter bindings but not needed by this program's algorithm.
layout(location = 10) uniform float fieldOfView = 60.0;
layout(location = 40) uniform float temporalStrength = 1.0;

layout(location = 1) uniform vec3 cameraPosition = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cameraDirection = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cameraUp = vec3(0.0, 1.0, 0.0);
layout(location = 12) uniform float rimLight = 1.0;   // strength of the hull's rim
layout(location = 100) uniform float keyLight = 1.0;  // strength of the hull's key
layout(location = 999) uniform vec4 globalVector;

layout(binding = 0) uniform sampler2DArray images;

in vec3 surfaceNormal;
in vec2 surfaceTexCoord;
in vec3 surfaceWorld;
in vec3 surfaceObject;
in float clipLength;

layout(location = 0) out vec4 albedoDistance;
layout(location = 1) out vec4 normalMetallic;
layout(location = 2) out vec4 emissionRoughness;
layout(location = 3) out vec4 normalClearcoat;

const float PI = 3.1415927;

float valueNoise(vec3 p) {
  vec3 i = floor(p);
  vec4 a = dot(i, vec3(1.0, 57.0, 21.0)) + vec4(0.0, 57.0, 21.0, 78.0);
  vec3 f = 0.5 - 0.5 * cos((p - i) * PI);
  a = mix(sin(cos(a) * a), sin(cos(1.0 + a) * (1.0 + a)), f.x);
  a.xy = mix(a.xz, a.yw, f.y);
  return mix(a.x, a.y, f.z);
}

float octaveNoise(vec3 p) {
  float sum = 0.0;
  float scale = 0.06125;
  float amplitude = 0.5;
  for (int octave = 0; octave < 3; ++octave) {
    sum += valueNoise(p * scale) * amplitude;
    scale *= 2.0;
    amplitude *= 0.5;
    p.xy = cos(1.0) * p.xy + sin(1.0) * vec2(p.y, -p.x);
    p = octave == 0 ? p.xzy : p.zxy;
  }
  return sum * 1.142857;
}

// A layer of the image array, box-filtered over the pixel's footprint.
vec3 filteredLayer(vec2 uv, vec2 dx, vec2 dy, float footprint, float layer) {
  if (footprint <= 1.0) return textureLod(images, vec3(uv, layer), 0.0).rgb;
  int taps = clamp(int(ceil(footprint)), 2, 4);
  vec3 sum = vec3(0.0);
  for (int j = 0; j < taps; ++j) {
    for (int i = 0; i < taps; ++i) {
      vec2 at = (vec2(i, j) + 0.5) / float(taps) - 0.5;
      sum += textureLod(images, vec3(uv + at.x * dx + at.y * dy, layer), 0.0).rgb;
    }
  }
  return sum / float(taps * taps);
}

// The hull's own key and rim, relative to the camera.
const vec3 KEY_COLOR = vec3(1.0, 0.93, 0.84);
const vec3 RIM_COLOR = vec3(0.62, 0.8, 1.0);

vec3 heroLight(vec3 albedo, vec3 n) {
  vec3 v = normalize(cameraPosition - surfaceWorld);
  vec3 forward = normalize(cameraDirection);
  vec3 right = normalize(cross(forward, cameraUp));
  vec3 up = cross(right, forward);
  vec3 key = normalize(-0.55 * right + 0.75 * up - 0.35 * forward);
  vec3 rimFrom = normalize(0.3 * right + 0.55 * up + 0.8 * forward);
  float wrap = clamp((dot(n, key) + 0.25) / 1.25, 0.0, 1.0);
  float edge = 1.0 - clamp(dot(n, v), 0.0, 1.0);
  float rim = edge * edge * edge * (0.3 + 0.7 * clamp(dot(n, rimFrom) + 0.3, 0.0, 1.0));
  return keyLight * 0.06 * KEY_COLOR * albedo * wrap * wrap + rimLight * 0.5 * RIM_COLOR * rim;
}

// The emissive layers flash on every beat and fall back to 1 - depth
// before the next: a factor of 1 on the beat itself.
float beatPulse(float depth) { return 1.0 - depth + depth * exp(-4.0 * fract(time)); }

// Glowing bands around the nozzle axis (object z), with a flickering noise.
vec3 ringGlow(vec3 glow, vec3 o) {
  float r = length(o.xy);
  float phi = atan(o.y, o.x);
  float mask = smoothstep(0.85, 1.2, r) * (1.0 - smoothstep(2.5, 3.0, o.z));
  float wave = clamp(cos(phi + ringPhase) + 0.5 * sin(phi + ringPhase), 0.0, 1.0);
  glow += mask * wave * wave * ringColor;
  float flicker = 2.0 + ringNoise * octaveNoise(30.0 * vec3(r + time, phi, o.z)) +
                  ringNoise * octaveNoise(30.0 * vec3(r + time, -phi, o.z));
  // An integer power: defined for a negative base too.
  float gain = flicker * flicker * flicker * flicker * flicker;
  return glow * (1.0 - clamp(o.z / 6.0, 0.0, 1.0)) * gain;
}

void main() {
  vec3 albedo = baseColor;
  vec3 shadingNormal = normalize(surfaceNormal);
  vec3 emitted = emission;
  float metal = metallic;
  float rough = roughness;

  // The texture footprint (derivatives taken here, in uniform control flow).
  vec3 dPdx = dFdx(surfaceWorld), dPdy = dFdy(surfaceWorld);
  vec2 dTdx = dFdx(surfaceTexCoord), dTdy = dFdy(surfaceTexCoord);
  vec2 texels = vec2(textureSize(images, 0).xy);
  float footprint = max(length(dTdx * texels), length(dTdy * texels));

  float mode = abs(materialMode);
  if (mode < 0.5) {
    emitted += heroLight(albedo, shadingNormal);
  } else if (mode < 1.5) {
    vec3 layer = filteredLayer(surfaceTexCoord, dTdx, dTdy, footprint, textureLayer);
    emitted += emissionScale * beatPulse(stripPulse) * layer;
  } else if (mode < 2.5) {
    albedo = filteredLayer(surfaceTexCoord, dTdx, dTdy, footprint, 0.0);
    vec2 metalRough = filteredLayer(surfaceTexCoord, dTdx, dTdy, footprint, 1.0).rg;
    metal = metalRough.r;
    rough = metalRough.g;
    vec3 tangent = normalize(dPdx * dTdy.y - dPdy * dTdx.y);
    vec3 bitangent = normalize(-dPdx * dTdy.x + dPdy * dTdx.x);
    vec3 mapped = normalize(filteredLayer(surfaceTexCoord, dTdx, dTdy, footprint, 2.0) - 0.5);
    // Far away the filtered bumps average out: lean the map back towards
    // the surface so the seams do not sparkle.
    mapped = normalize(mix(mapped, vec3(0.0, 0.0, 1.0), clamp((footprint - 1.0) / 6.0, 0.0, 0.6)));
    shadingNormal = mat3(tangent, bitangent, shadingNormal) * mapped;
    emitted += heroLight(albedo, shadingNormal);
  } else {
    emitted = ringGlow(emitted, surfaceObject);
  }

  int view = int(diagnosticView);
  if (view == 1) albedo = pow(max(0.5 + 0.5 * surfaceNormal, 0.0), vec3(2.2));
  if (view == 2) albedo = vec3(surfaceTexCoord, 0.0);

  albedoDistance = vec4(albedo, clipLength);
  normalMetallic = vec4(shadingNormal, metal);
  emissionRoughness = vec4(emitted, rough);
  normalClearcoat = vec4(shadingNormal, 0.0);
}
