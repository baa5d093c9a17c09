#version 430
// Mesh G-buffer program, fragment stage: one of four materials (plain,
// emissive texture layer pulsing with the beat, textured with a normal map,
// the procedural ring glow of the thruster nozzles) or a diagnostic view,
// written to the four G-buffer textures in the layout the scene program uses.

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
layout(location = 12) uniform float unused12 = 0.0;
layout(location = 40) uniform float temporalStrength = 1.0;
layout(location = 100) uniform float unused100 = 0.0;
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

  float mode = abs(materialMode);
  if (mode < 0.5) {
  } else if (mode < 1.5) {
    emitted += emissionScale * beatPulse(stripPulse) * texture(images, vec3(surfaceTexCoord, textureLayer)).rgb;
  } else if (mode < 2.5) {
    albedo = texture(images, vec3(surfaceTexCoord, 0.0)).rgb;
    vec2 metalRough = texture(images, vec3(surfaceTexCoord, 1.0)).rg;
    metal = metalRough.r;
    rough = metalRough.g;
    vec3 dPdx = dFdx(surfaceWorld), dPdy = dFdy(surfaceWorld);
    vec2 dTdx = dFdx(surfaceTexCoord), dTdy = dFdy(surfaceTexCoord);
    vec3 tangent = normalize(dPdx * dTdy.y - dPdy * dTdx.y);
    vec3 bitangent = normalize(-dPdx * dTdy.x + dPdy * dTdx.x);
    vec3 mapped = normalize(texture(images, vec3(surfaceTexCoord, 2.0)).rgb - 0.5);
    shadingNormal = mat3(tangent, bitangent, shadingNormal) * mapped;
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
