#version 430
// Program copy: unit 0 at the pixel's texture coordinate; a value that is
// not a number shows as opaque yellow, so a NaN that reaches a copy is seen
// instead of spreading silently. Used by the feedback node's copy step and
// the text layers' downsampling (with linear filtering: a 2:1 copy is the
// bilinear mean of four texels).

in vec2 texCoord;

// Samplers take locations of their own (1003 + unit): left to the driver they
// could land on a location that a pass sets, such as 0.
layout(location = 1003, binding = 0) uniform sampler2D source;

layout(location = 0) out vec4 colour;

// By the bits: a compiler may assume that x != x never holds.
bool anyNan(vec4 v) {
  uvec4 magnitude = floatBitsToUint(v) & 0x7fffffffu;
  return any(greaterThan(magnitude, uvec4(0x7f800000u)));
}

void main() {
  vec4 c = texture(source, texCoord);
  colour = anyNan(c) ? vec4(1.0, 1.0, 0.0, 1.0) : c;
}
