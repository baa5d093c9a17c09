#version 430
// Mesh G-buffer program, geometry stage: passes each triangle on as a
// three-vertex strip, with the face normal in place of the vertex normals
// when the material mode is negative, and the length of each clip position.

layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;

layout(location = 105) uniform float materialMode = 0.0;

in vec3 vertexNormal[];
in vec2 vertexTexCoord[];
in vec3 vertexWorld[];
in vec3 vertexObject[];

out vec3 surfaceNormal;
out vec2 surfaceTexCoord;
out vec3 surfaceWorld;
out vec3 surfaceObject;
out float clipLength;

void main() {
  vec3 face = normalize(cross(vertexWorld[1] - vertexWorld[0], vertexWorld[2] - vertexWorld[0]));
  for (int i = 0; i < 3; ++i) {
    gl_Position = gl_in[i].gl_Position;
    surfaceNormal = materialMode < 0.0 ? face : vertexNormal[i];
    surfaceTexCoord = vertexTexCoord[i];
    surfaceWorld = vertexWorld[i];
    surfaceObject = vertexObject[i];
    clipLength = length(gl_in[i].gl_Position);
    EmitVertex();
  }
  EndPrimitive();
}
