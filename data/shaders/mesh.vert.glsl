#version 430
// Mesh G-buffer program, vertex stage: skins the vertex with the joint
// palette inside the bind-shape matrix, places it with the model matrix,
// views it through the camera and the second frame, projects and jitters it
// like the raymarched pixels.

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texCoord;
layout(location = 3) in ivec4 jointIndices;  // 65536 ends the list
layout(location = 4) in vec4 jointWeights;   // 0 ends the list

layout(location = 1) uniform vec3 cameraPosition = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cameraDirection = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cameraUp = vec3(0.0, 1.0, 0.0);
layout(location = 4) uniform mat4 projection;
layout(location = 5) uniform vec3 framePosition = vec3(1.0, 1.0, 1.0);
layout(location = 6) uniform vec3 frameDirection = vec3(0.0, 0.0, -1.0);
layout(location = 7) uniform vec3 frameUp = vec3(0.0, 1.0, 0.0);
layout(location = 9) uniform float frameOnly = 0.0;
layout(location = 39) uniform float jitterOn = 1.0;
layout(location = 107) uniform mat4 model = mat4(1.0);
layout(location = 530) uniform mat4 bindShape;
layout(location = 534) uniform mat4 palette[64];
layout(location = 1000) uniform vec2 texelSize;
layout(location = 1013) uniform int frameIndex;

out vec3 vertexNormal;
out vec2 vertexTexCoord;
out vec3 vertexWorld;
out vec3 vertexObject;

const int NO_JOINT = 65536;

// Rows: right, up, back (the up and direction vectors as given).
mat4 viewRotation(vec3 direction, vec3 up) {
  vec3 right = normalize(cross(normalize(direction), up));
  return transpose(mat4(vec4(right, 0.0), vec4(up, 0.0), vec4(-direction, 0.0), vec4(0.0, 0.0, 0.0, 1.0)));
}

// Offset of this frame in the 64-point Hammersley set, in -1 .. 1.
vec2 hammersleyJitter() {
  uint k = (uint(frameIndex) * 0x6C978965u) % 64u;
  float radicalInverse = float(bitfieldReverse(k)) * 2.3283064365386963e-10;
  return vec2(float(k) / 64.0, radicalInverse) * 2.0 - 1.0 + 1.0 / 64.0;
}

void main() {
  mat4 skin = mat4(0.0);
  float weightSum = 0.0;
  for (int i = 0; i < 4; ++i) {
    int joint = jointIndices[i];
    float weight = jointWeights[i];
    if (joint == NO_JOINT || weight == 0.0) break;
    skin += weight * palette[joint];
    weightSum += weight;
  }
  skin += mat4(1.0) * (1.0 - weightSum);

  vec4 world = weightSum < 0.01 ? model * vec4(position, 1.0)
                                : model * bindShape * skin * inverse(bindShape) * vec4(position, 1.0);

  mat4 cameraView = viewRotation(cameraDirection, cameraUp);
  mat4 frameView = viewRotation(frameDirection, frameUp);
  vec4 viewPosition = frameOnly > 0.5
      ? frameView * (world - vec4(framePosition, 0.0))
      : cameraView * (inverse(frameView) * world - vec4(framePosition, 0.0) - vec4(cameraPosition, 0.0));

  vec4 clip = projection * viewPosition;
  if (jitterOn > 0.0) clip.xy += 2.0 * hammersleyJitter() * texelSize.y * clip.z;
  gl_Position = clip;

  mat3 normalMatrix = mat3(model * skin);
  vec3 n = normal == vec3(0.0) ? vec3(0.0, 0.0, 1.0)
                               : normalize(inverse(mat3(frameView)) * normalMatrix * normal);
  if (frameOnly > 0.5) n = inverse(mat3(cameraView)) * mat3(frameView) * normalMatrix * n;

  vertexNormal = n;
  vertexTexCoord = vec2(texCoord.x, 1.0 - texCoord.y);
  vertexWorld = world.xyz;
  vertexObject = position;
}
