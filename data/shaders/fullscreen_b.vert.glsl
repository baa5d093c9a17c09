#version 430
// Full-screen triangle, variant B (the programs of vertex B in interfaces.txt).
//
// The same triangle as variant A under other output names. Fragment stages
// of these programs read:
//   in vec2 uv;   // 0 .. 1 across the viewport
//   in vec2 ndc;  // -1 .. 1 across the viewport

out vec2 uv;
out vec2 ndc;

void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  ndc = p;
  uv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
