#version 430
// Program chromatic_aberration: spectral chromatic aberration. Twelve samples spread radially
// like the wavelengths of a dispersing lens, each tinted by where its
// wavelength falls on three smooth spectral bands (red, green, blue), so
// edges break into a continuous rainbow fringe rather than three offset
// copies. Samples move towards the centre, the long (red) wavelengths most,
// so a bright object gets a red rim on its side away from the centre.

in vec2 texCoord;
layout(location = 0) out vec4 fragColour;

// The node receives the depth-of-field result on units 0 and 1; unit 1 is read.
// Samplers and images take locations from 1003 up, clear of the locations
// the passes set (a linker-chosen location could be 0, the time).
layout(location = 1003, binding = 0) uniform sampler2D unusedCopy;
layout(location = 1004, binding = 1) uniform sampler2D frame;

layout(location = 0) uniform float time;
layout(location = 1) uniform float strength = 0.0;
layout(location = 999) uniform vec4 globalVector;
layout(location = 1000) uniform vec2 texelSize;

// Smooth band of width 0.1 around the centre wavelength mu.
float band(float lambda, float mu) {
  float x = abs(lambda - mu) / 0.1;
  return x > 1.0 ? 0.0 : 1.0 - x * x * (3.0 - 2.0 * x);
}

void main() {
  vec2 t = texCoord;
  vec4 centre = texture(frame, t);
  if (strength == 0.0) {
    fragColour = centre;
    return;
  }
  vec2 aspect = vec2(texelSize.y / texelSize.x, 1.0);
  vec2 f = (t - 0.5) * aspect;
  float rho = length(f);
  vec3 sum = vec3(0.0);
  for (int i = 1; i <= 12; ++i) {
    float lambda = 0.4 * float(i) / 13.0 + 0.35;
    vec3 weight = 4.0 * vec3(band(lambda, 0.65), band(lambda, 0.55), band(lambda, 0.45));
    float kappa = -float(i - 1) / 12.0 * strength;
    // f scaled by rho'/rho: the sample moves along its own radius (and the
    // exact centre, which has no radius, stays put).
    vec2 q = 0.5 + f * (1.0 + kappa * rho * 0.01) / aspect;
    sum += weight * texture(frame, q).rgb;
  }
  fragColour = vec4(sum / 12.0, centre.a);
}
