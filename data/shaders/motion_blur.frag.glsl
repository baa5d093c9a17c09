#version 430
// Program motion_blur: camera motion blur. Each pixel is lifted back into the world
// from the view distance in the alpha channel and the current camera, then
// projected with the previous frame's camera; ten samples along the
// resulting screen motion, centred on the pixel, blur what the camera's own
// movement smeared during the frame. Objects that move by themselves are not
// blurred here. The distance is taken from the nearest of four diagonal
// neighbours, so silhouettes of near objects blur with the foreground.

in vec2 texCoord;
layout(location = 0) out vec4 fragColour;

// Samplers and images take locations from 1003 up, clear of the locations
// the passes set (a linker-chosen location could be 0, the time).
layout(location = 1003, binding = 0) uniform sampler2D frame;  // colour, view distance in alpha

layout(location = 0) uniform float time;
layout(location = 1) uniform vec3 cameraPosition = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cameraDirection = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cameraUp = vec3(0.0, 1.0, 0.0);
layout(location = 10) uniform float fieldOfView = 60.0;
layout(location = 11) uniform vec3 previousPosition = vec3(1.0, 1.0, 1.0);
layout(location = 12) uniform vec3 previousDirection = vec3(0.0, 0.0, -1.0);
layout(location = 13) uniform vec3 previousUp = vec3(0.0, 1.0, 0.0);
layout(location = 20) uniform float blurAmount = 1.0;
layout(location = 991) uniform float diagnosticView = 0.0;
layout(location = 999) uniform vec4 globalVector;
layout(location = 1000) uniform vec2 texelSize;

const ivec2 kDiagonals[4] = ivec2[4](ivec2(-2, -2), ivec2(2, -2), ivec2(-2, 2), ivec2(2, 2));

void main() {
  vec2 t = texCoord;
  if (blurAmount == 0.0 || diagnosticView >= 1.0) {
    fragColour = texture(frame, t);
    return;
  }
  vec2 size = 1.0 / texelSize;

  // Nearest distance among the pixel and its four diagonal neighbours; the
  // pairwise order decides ties as the first of each pair.
  float d = texture(frame, t).a;
  // Gathered half a texel up and right of the centre, each footprint's
  // lower-left texel is exactly the one at the offset, whatever the rounding
  // of the interpolated coordinate.
  vec4 around = textureGatherOffsets(frame, t + 0.5 * texelSize, kDiagonals, 3);
  int firstPair = around.y < around.x ? 1 : 0;
  int secondPair = around.w < around.z ? 3 : 2;
  int nearest = around[secondPair] < around[firstPair] ? secondPair : firstPair;
  vec2 shift = vec2(0.0);
  if (around[nearest] < d) {
    d = around[nearest];
    shift = vec2(kDiagonals[nearest]) * texelSize;
  }

  // World point seen by the pixel (d is a distance along the ray).
  vec2 a = ((t + shift) * 2.0 - 1.0) * vec2(size.x / size.y, -1.0);
  float halfTangent = tan(fieldOfView * 3.14159 / 360.0);
  vec3 right = cross(cameraDirection, cameraUp);
  vec3 n = normalize(vec3(a * halfTangent, -1.0));
  vec3 world = cameraPosition + d * (n.x * right - n.y * cameraUp - n.z * cameraDirection);

  // Where the previous camera saw it.
  vec3 fromPrevious = world - previousPosition;
  vec3 previousRight = cross(previousDirection, previousUp);
  vec2 previousA = vec2(dot(previousRight, fromPrevious), -dot(previousUp, fromPrevious))
                   / (halfTangent * dot(previousDirection, fromPrevious));

  // Half the motion, capped so a fast turn does not smear across the screen.
  vec2 motion = 0.5 * (a - previousA);
  float motionLength = length(motion * size);
  if (motionLength > 100.0) motion *= 100.0 / motionLength;
  vec2 previousT = t - vec2(motion.x * size.y / size.x, -motion.y);

  vec4 sum = vec4(0.0);
  for (int k = 0; k < 10; ++k) {
    float g = 0.55 + float(k) / 10.0;
    sum += textureLod(frame, mix(t, previousT, (1.0 - g) * blurAmount), 0.0);
  }
  fragColour = sum / 10.0;
}
