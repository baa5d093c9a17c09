#version 430
// Program radial_blur: radial lens blur. Blurs along the line from the screen centre
// with a Gaussian whose width grows with the square of the distance from the
// centre and with the strength, as a wide lens smears its rim. Wide kernels
// read coarser mip levels of the (mipmapped) input so the tap count stays
// bounded.

in vec2 texCoord;
layout(location = 0) out vec4 fragColour;

// Samplers and images take locations from 1003 up, clear of the locations
// the passes set (a linker-chosen location could be 0, the time).
layout(location = 1003, binding = 0) uniform sampler2D frame;  // mipmapped

layout(location = 3) uniform float strength = 0.0;
layout(location = 999) uniform vec4 globalVector;
layout(location = 1000) uniform vec2 texelSize;

void main() {
  vec2 t = texCoord;
  vec3 centreColour = texture(frame, t).rgb;
  if (strength == 0.0) {
    fragColour = texture(frame, t);
    return;
  }
  // Offset from the centre in units of the picture height.
  vec2 b = (t - 0.5) / texelSize * texelSize.y;
  float rho = length(b);
  float pulled = rho * (1.0 - 0.12 * strength * rho);
  float sigma = 5.0 * abs(rho - pulled);
  // The exact centre does not move: nothing to blur (and no direction).
  if (!(sigma > 0.0)) {
    fragColour = vec4(centreColour, 0.0);
    return;
  }
  vec2 n = b / rho;
  float halfWidth = 2.5 * sigma;
  float taps = clamp(halfWidth / texelSize.y * 0.0005, 1.0, 40.0);
  float spacing = halfWidth / taps;
  int count = int(taps);
  float lod = log2(0.1 * sigma);

  vec3 sum = vec3(0.0);
  float weightSum = 0.0;
  for (int i = -count; i <= count; ++i) {
    float delta = float(i) * spacing;
    vec2 q = t + n * delta * texelSize;
    bool inside = all(greaterThanEqual(q, vec2(0.0))) && all(lessThanEqual(q, vec2(1.0)));
    float w = inside ? exp(-delta * delta / (2.0 * sigma * sigma)) * min(1.0, taps - abs(float(i))) : 0.0;
    sum += w * textureLod(frame, q, lod).rgb;
    weightSum += w;
  }
  fragColour = vec4(weightSum > 0.0 ? sum / weightSum : centreColour, 0.0);
}
