#version 430
// Program bokeh_first: hexagonal depth of field, first pass. A hexagonal bokeh is the
// sum of three rhombi, each the sweep of a line along two of three directions
// 120 degrees apart. This pass gathers along two of them: output 1 holds the
// first direction alone, output 0 the mean of both; the second pass adds the
// third. Taps weigh by their own circle of confusion, so a sharp foreground
// is not smeared over a blurred background and a blurred foreground spreads
// over a sharp one. Colours leave premultiplied by the radius (rgb x r, r).

in vec2 texCoord;
layout(location = 0) out vec4 meanOfBoth;
layout(location = 1) out vec4 firstDirection;

// Samplers and images take locations from 1003 up, clear of the locations
// the passes set (a linker-chosen location could be 0, the time).
layout(location = 1003, binding = 0) uniform sampler2D frame;  // colour, view distance in alpha

layout(location = 0) uniform float time;
layout(location = 9) uniform float aperture = 0.0;
layout(location = 10) uniform float focusDistance = 2.0;
layout(location = 11) uniform float maxRadius = 1.0;     // pixels
layout(location = 12) uniform float radiusRatio = 2.0;
// The project binds location 13 as well; this pass does not read it. It is
// declared so that the binding upload addresses a real uniform.
layout(location = 13) uniform float unusedBinding13;
layout(location = 1000) uniform vec2 texelSize;

// Circle of confusion in pixels for a view distance.
float blurRadius(float d) {
  return clamp(abs((d - focusDistance) / focusDistance * aperture) * 720.0 * texelSize.y, 1.0, maxRadius);
}

vec4 gather(vec2 v) {
  ivec2 lastTexel = textureSize(frame, 0) - 1;
  vec4 sum = vec4(0.0);
  float weightSum = 0.0;
  for (float i = 0.5; i < maxRadius; i += 1.0) {
    vec2 q = texCoord + v * 0.98 * i * texelSize;
    // Taps beyond the border read the edge texel.
    float d = texelFetch(frame, clamp(ivec2(q / texelSize), ivec2(0), lastTexel), 0).a;
    float r = blurRadius(d);
    float b = (r >= i ? 1.0 : 0.0) / (r * r);
    // A tap much wider than what was gathered so far belongs to another layer.
    if (i > 0.5) b *= r <= radiusRatio * (sum.w / weightSum) ? 1.0 : 0.0;
    // The outermost tap that still reaches covers a whole step.
    if (i + 1.0 > r) b *= 2.0;
    sum += b * vec4(texture(frame, q).rgb * r, r);
    weightSum += b;
  }
  return sum / weightSum;
}

void main() {
  if (maxRadius <= 1.0) {
    meanOfBoth = texelFetch(frame, ivec2(gl_FragCoord.xy), 0);
    return;
  }
  vec4 first = gather(vec2(0.866025, -0.5));
  firstDirection = first;
  meanOfBoth = (first + gather(vec2(-0.866025, -0.5))) / 2.0;
}
