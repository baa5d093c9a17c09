#version 430
// Program text_resample: text layer resample. A cubic B-spline sample of unit 0 at the
// pixel's texture coordinate, on a texel grid taken as 1024 x 1024 whatever
// the texture's size, made of four bilinear samples: per axis the four
// spline weights are paired, and each pair is read with one linear fetch
// placed between its two texels in proportion to their weights. The result
// is smooth, slightly soft text edges without ringing. NaN shows yellow.

in vec2 texCoord;

// Samplers take locations of their own (1003 + unit): left to the driver they
// could land on a location that a pass sets, such as 0.
layout(location = 1003, binding = 0) uniform sampler2D source;

layout(location = 0) out vec4 colour;

const float GRID = 1024.0;

bool anyNan(vec4 v) {
  uvec4 magnitude = floatBitsToUint(v) & 0x7fffffffu;
  return any(greaterThan(magnitude, uvec4(0x7f800000u)));
}

void main() {
  vec2 x = texCoord * GRID;
  vec2 i = floor(x);
  vec2 f = x - i;
  vec2 f2 = f * f;
  vec2 f3 = f2 * f;
  vec2 w0 = (1.0 - f) * (1.0 - f) * (1.0 - f) / 6.0;
  vec2 w1 = (3.0 * f3 - 6.0 * f2 + 4.0) / 6.0;
  vec2 w2 = (-3.0 * f3 + 3.0 * f2 + 3.0 * f + 1.0) / 6.0;
  vec2 w3 = f3 / 6.0;
  vec2 g0 = w0 + w1;
  vec2 g1 = w2 + w3;
  vec2 p0 = (i - 0.5 + w1 / g0) / GRID;
  vec2 p1 = (i + 1.5 + w3 / g1) / GRID;
  vec4 c = g0.y * (g0.x * texture(source, vec2(p0.x, p0.y)) + g1.x * texture(source, vec2(p1.x, p0.y))) +
           g1.y * (g0.x * texture(source, vec2(p0.x, p1.y)) + g1.x * texture(source, vec2(p1.x, p1.y)));
  colour = anyNan(c) ? vec4(1.0, 1.0, 0.0, 1.0) : c;
}
