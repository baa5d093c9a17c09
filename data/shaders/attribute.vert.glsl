#version 430
// Vertex stage with one attribute (program particle_field).
//
// The attribute at location 0 carries the corners of a quad; only the signs
// of its x and y are used, so any vertex stream with corners in the four
// quadrants covers the viewport. The fragment stage reads
//   in vec2 texCoord;  // 0 .. 1 across the viewport

layout(location = 0) in vec4 corner;

out vec2 texCoord;

void main() {
  vec2 p = sign(corner.xy);
  texCoord = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
