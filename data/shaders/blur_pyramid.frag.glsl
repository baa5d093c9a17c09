#version 430
// Program blur_pyramid: one pass of the blur pyramid. The blur pyramid node runs it
// twice per mip level, horizontally into its scratch texture and vertically
// back into its own, so that each level holds a wider Gaussian than the level
// above. The horizontal pass reads the level above (it is the one that
// halves the resolution); the vertical pass reads the level it completes.

in vec2 texCoord;
layout(location = 0) out vec4 fragColour;

// Samplers and images take locations from 1003 up, clear of the locations
// the passes set (a linker-chosen location could be 0, the time).
layout(location = 1003, binding = 0) uniform sampler2D source;

layout(location = 750) uniform int level;       // mip level being written
layout(location = 751) uniform int direction;   // 0 horizontal, 1 vertical
layout(location = 999) uniform vec4 globalVector;
layout(location = 1000) uniform vec2 texelSize;  // of the level being written

void main() {
  float sourceLevel = float(max(0, level - (1 - direction)));
  vec2 axis = direction == 0 ? vec2(1.0, 0.0) : vec2(0.0, 1.0);
  // 1.2 texels at level 0, 2.4 texels on every smaller level.
  float sigma = 8.0 * (0.15 + 0.15 * clamp(float(level), 0.0, 1.0));

  vec3 sum = vec3(0.0);
  float weightSum = 0.0;
  for (int i = -8; i <= 8; ++i) {
    float w = exp(-float(i * i) / (2.0 * sigma * sigma));
    sum += w * textureLod(source, texCoord + axis * float(i) * texelSize, sourceLevel).rgb;
    weightSum += w;
  }
  fragColour = vec4(sum / weightSum, 0.0);
}
