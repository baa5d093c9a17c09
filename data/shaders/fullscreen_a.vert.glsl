#version 430
// Full-screen triangle, variant A (the programs of vertex A in interfaces.txt).
//
// No vertex attributes: vertex i of a three-vertex draw is placed from
// gl_VertexID at clip (-1, -1), (3, -1), (-1, 3), one triangle that covers the
// viewport. Fragment stages of these programs read:
//   in vec2 texCoord;      // 0 .. 1 across the viewport
//   in vec2 clipPosition;  // -1 .. 1 across the viewport

out vec2 texCoord;
out vec2 clipPosition;

void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  clipPosition = p;
  texCoord = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
