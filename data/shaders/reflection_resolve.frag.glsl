#version 430
// Program reflection_resolve: reflection resolve. Reads the reflection pyramid at the level
// that matches the surface's roughness, narrowed where the reflected object is
// close to the surface (contact reflections stay sharp), and gathers thirteen
// taps whose directions agree with the centre's. The alpha is the confidence
// the final shading uses to fall back to the environment map: low for rough
// surfaces, thin evidence and far hits.

in vec2 texCoord;
layout(location = 0) out vec4 fragColour;

// Samplers and images take locations from 1003 up, clear of the locations
// the passes set (a linker-chosen location could be 0, the time).
layout(location = 1003, binding = 0) uniform sampler2D colourPyramid;     // rgb, hit distance in alpha
layout(location = 1004, binding = 1) uniform sampler2D directionPyramid;  // unit direction, weight
layout(location = 1005, binding = 2) uniform sampler2D colourDistance;    // G-buffer 0: distance in alpha
layout(location = 1006, binding = 3) uniform sampler2D emissionRoughness; // G-buffer 2: roughness in alpha

layout(location = 11) uniform float farDistance = 1000.0;
layout(location = 24) uniform float diagnosticView = 0.0;
layout(location = 999) uniform vec4 globalVector;
layout(location = 1000) uniform vec2 texelSize;

vec3 falseColour(float x) {
  float t = clamp(x, 0.0, 1.0);
  return clamp(vec3(sqrt(t), t * t * t, max(sin(1.75 * 3.14159265 * t), pow(t, 12.0))), 0.0, 1.0);
}

// smoothstep that also runs downwards (edge0 > edge1).
float ramp(float edge0, float edge1, float x) {
  float s = clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return s * s * (3.0 - 2.0 * s);
}

void main() {
  vec2 t = texCoord;
  if (int(diagnosticView) == 5) {
    float shown = fract(diagnosticView) * 10.0;
    fragColour = t.x < 0.5 ? vec4(textureLod(colourPyramid, t, shown).rgb, 1.0)
                           : vec4(falseColour(textureLod(directionPyramid, t, shown).w), 1.0);
    return;
  }

  float roughness = texture(emissionRoughness, t).a;
  float viewDistance = texture(colourDistance, t).a;
  float hitDistance = textureLod(colourPyramid, t, 0.0).a;
  float v = clamp(roughness * hitDistance / viewDistance, 0.0, roughness);
  v = mix(v, roughness, roughness);

  float a = atan(0.75 * v * v / 0.25);
  float level = pow(a, 0.25) * 8.0 - 0.5;
  vec2 spacing = exp2(level) * texelSize;

  vec4 centre = textureLod(directionPyramid, t, 0.0);
  vec3 n = centre.xyz;
  float w = centre.w;
  vec4 colourSum = 6.0 * w * w * textureLod(colourPyramid, t, level);
  float weightSum = 6.0 * w;

  // Offsets in texels and their weight factors.
  const vec3 kTaps[12] = vec3[12](vec3(0.5, 0.0, 4.0), vec3(-0.5, 0.0, 4.0), vec3(0.0, 0.5, 4.0),
                                  vec3(0.0, -0.5, 4.0), vec3(1.0, 0.0, 1.0), vec3(-1.0, 0.0, 1.0),
                                  vec3(0.0, 1.0, 1.0), vec3(0.0, -1.0, 1.0), vec3(0.5, 0.5, 1.0),
                                  vec3(-0.5, 0.5, 1.0), vec3(0.5, -0.5, 1.0), vec3(-0.5, -0.5, 1.0));
  for (int i = 0; i < 12; ++i) {
    vec4 tap = textureLod(directionPyramid, t + kTaps[i].xy * texelSize, level);
    float tapWeight = kTaps[i].z * tap.w * clamp(dot(tap.xyz, n), 0.0, 1.0);
    colourSum += tapWeight * textureLod(colourPyramid, t + kTaps[i].xy * spacing, level);
    weightSum += tapWeight;
  }
  vec4 resolved = colourSum / max(weightSum, 0.001);
  float confidence = clamp(weightSum / 30.0, 0.0, 1.0) * ramp(0.9, 0.6, v)
                     * ramp(0.8 * farDistance, 0.1 * farDistance, resolved.a);
  fragColour = vec4(resolved.rgb, confidence);
}
