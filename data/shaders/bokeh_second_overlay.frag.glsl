#version 430
// Program bokeh_second_overlay: hexagonal depth of field, second pass, and the layer overlay.
// Completes the hexagon of the first pass with its third direction (and a
// half-weighted repeat of the first pass's single direction), normalises the
// radius-premultiplied colour, adds the particle layer, and finally blends
// one layer of a text or image array texture over the picture: title and
// credit cards are drawn here, after the blur, so they stay sharp, over a
// soft shadow of their own that keeps them readable on bright pictures.

in vec2 texCoord;
layout(location = 0) out vec4 fragColour;

// Samplers and images take locations from 1003 up, clear of the locations
// the passes set (a linker-chosen location could be 0, the time).
layout(location = 1003, binding = 0) uniform sampler2D meanOfBoth;      // first pass, output 0
layout(location = 1004, binding = 1) uniform sampler2D firstDirection;  // first pass, output 1
layout(location = 1005, binding = 2) uniform sampler2D particles;       // post graph node 1
layout(location = 1006, binding = 30) uniform sampler2DArray textLayers;
layout(location = 1007, binding = 31) uniform sampler2DArray imageLayers;

layout(location = 9) uniform float aperture = 0.0;
layout(location = 10) uniform float focusDistance = 2.0;
layout(location = 11) uniform float maxRadius = 1.0;
layout(location = 12) uniform float radiusRatio = 2.0;
layout(location = 958) uniform float overlayLayer = 0.0;
layout(location = 959) uniform float overlayOpacity = 0.0;
layout(location = 960) uniform vec2 overlayCentre = vec2(0.5, 0.5);
layout(location = 961) uniform float overlayAngle = 0.0;
layout(location = 962) uniform float overlayScale = 1.0;
layout(location = 963) uniform vec3 overlayTint = vec3(1.0, 1.0, 1.0);
layout(location = 964) uniform float overlayOffset = 0.5;
layout(location = 965) uniform float overlayFromImages = 0.0;
layout(location = 966) uniform float imageVerticalScale = 0.48;
layout(location = 967) uniform float overlayClamp = 1.0;
layout(location = 1000) uniform vec2 texelSize;

// The first pass's gather on premultiplied taps, returning the unnormalised
// sum; taps outside the radius ratio in either direction are left out.
vec4 gather(vec2 p, vec2 v, sampler2D layer) {
  vec4 sum = vec4(0.0);
  float weightSum = 0.0;
  for (float i = 0.5; i < maxRadius; i += 1.0) {
    vec2 q = p + v * 0.98 * i * texelSize;
    vec4 tap = texture(layer, q);
    float r = tap.a;
    float b = r >= i ? 1.0 / (r * r) : 0.0;
    if (i > 0.5) {
      float gathered = sum.w / weightSum;
      b *= (r <= radiusRatio * gathered ? 1.0 : 0.0) * (r >= gathered / radiusRatio ? 1.0 : 0.0);
    }
    if (i + 1.0 > r) b *= 2.0;
    sum += b * tap;
    weightSum += b;
  }
  return sum;
}

vec2 rotated(vec2 u, float angle) {
  return cos(angle) * u + sin(angle) * vec2(u.y, -u.x);
}

void main() {
  vec2 t = texCoord;
  vec4 base = texelFetch(meanOfBoth, ivec2(gl_FragCoord.xy), 0);
  vec4 light = abs(texture(particles, t));
  // A runaway particle must not blow out the picture.
  if (dot(light.rgb, vec3(0.01)) > 1000.0) light = vec4(3000.0);

  if (maxRadius > 1.0) {
    vec2 p = gl_FragCoord.xy * texelSize;
    vec4 q = 0.5 * gather(p, vec2(-0.866025, -0.5), firstDirection) + gather(p, vec2(0.0, 1.0), meanOfBoth);
    base.rgb = q.rgb / q.w;
  }
  vec3 colour = base.rgb + light.rgb;

  if (overlayOpacity != 0.0) {
    vec2 u = (t - overlayCentre) / overlayScale;
    u.y *= texelSize.x / texelSize.y;  // h / w: the layer keeps its aspect
    bool image = overlayFromImages > 0.5;
    if (image) {
      u = rotated(u, overlayAngle);
      u.y *= -imageVerticalScale;
      u.y -= overlayOffset / 12.0;
    } else {
      u.y -= overlayOffset / 12.0;
      u = rotated(u, overlayAngle);
    }
    u += 0.5;
    if (overlayClamp > 0.5) u = clamp(u, 0.0, 1.0);
    if (image) {
      vec4 s = texture(imageLayers, vec3(u, overlayLayer));
      // A soft shadow round the type (its coverage spread over about eight
      // pixels) keeps white letters readable over a bright picture.
      vec2 reach = vec2(8.0) * texelSize / overlayScale * vec2(1.0, texelSize.x / texelSize.y * imageVerticalScale);
      float shade = 0.0;
      for (int k = 0; k < 8; ++k) {
        float a = float(k) * 0.785398;
        shade += texture(imageLayers, vec3(u + reach * vec2(cos(a), sin(a)), overlayLayer)).a;
      }
      colour *= 1.0 - 0.6 * clamp(overlayOpacity, 0.0, 1.0) * clamp(shade / 8.0 * 1.6, 0.0, 1.0);
      colour = mix(colour, overlayOpacity * s.rgb, clamp(overlayOpacity, 0.0, 1.0) * s.a);
    } else {
      vec4 s = texture(textLayers, vec3(u, overlayLayer));
      colour = mix(colour, overlayTint, overlayOpacity * s.r);
    }
  }
  fragColour = vec4(colour, base.a);
}
