#version 430
// Program temporal_accumulation: temporal accumulation. The scene is rendered with a different
// sub-pixel jitter every frame; this pass reprojects last frame's result
// through the current and the previous camera, clips it against the colour
// range of the current 3 x 3 neighbourhood (so stale history cannot ghost),
// and blends it with a jitter-aware filtered current value. Colours are
// blended in a luminance-compressed form so single bright samples cannot
// dominate the average. The history's alpha carries a motion measure: a
// pixel whose motion changes takes more of the current frame.

in vec2 texCoord;
layout(location = 0) out vec4 result;
layout(location = 1) out vec4 newHistory;

// Samplers and images take locations from 1003 up, clear of the locations
// the passes set (a linker-chosen location could be 0, the time).
layout(location = 1003, binding = 0) uniform sampler2D frame;    // colour, view distance in alpha
layout(location = 1004, binding = 1) uniform sampler2D history;  // colour, motion measure in alpha

layout(location = 0) uniform int frameIndex;
layout(location = 1) uniform vec3 cameraPosition = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cameraDirection = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cameraUp = vec3(0.0, 1.0, 0.0);
layout(location = 4) uniform mat4 projection;
layout(location = 10) uniform float fieldOfView = 60.0;
layout(location = 11) uniform vec3 previousPosition = vec3(1.0, 1.0, 1.0);
layout(location = 12) uniform vec3 previousDirection = vec3(0.0, 0.0, -1.0);
layout(location = 13) uniform vec3 previousUp = vec3(0.0, 1.0, 0.0);
layout(location = 14) uniform float filterSwitch = 1.0;
layout(location = 15) uniform float strength = 1.0;
layout(location = 999) uniform vec4 globalVector;
layout(location = 1000) uniform vec2 texelSize;

const vec3 kLuma = vec3(0.2126, 0.7152, 0.0722);

float luma(vec3 c) { return max(0.0, dot(c, kLuma)); }
vec3 compress(vec3 c) { return c / (1.0 + luma(c)); }
vec3 expand(vec3 c) { return c / (1.0 - luma(c)); }

// The scene's 64-frame Hammersley jitter, in -1 .. 1.
vec2 frameJitter() {
  uint k = (uint(frameIndex) * 0x6C978965u) & 63u;
  float radicalInverse = float(bitfieldReverse(k)) * (1.0 / 4294967296.0);
  return vec2(float(k) / 64.0, radicalInverse) * 2.0 - 1.0 + 1.0 / 64.0;
}

// Largest entry parameter of the ray from `from` towards `to` into the box
// lo..hi; negative when `from` is already inside.
float boxEntry(vec3 from, vec3 to, vec3 lo, vec3 hi) {
  vec3 dir = to - from;
  float entry = -1.0;
  for (int c = 0; c < 3; ++c) {
    if (abs(dir[c]) < 1e-12) continue;
    float a = (lo[c] - from[c]) / dir[c];
    float b = (hi[c] - from[c]) / dir[c];
    entry = max(entry, min(a, b));
  }
  return entry;
}

bool isFinite(vec4 v) { return !any(isnan(v)) && !any(isinf(v)); }

void main() {
  vec2 t = texCoord;
  vec4 current = texture(frame, t);
  if (filterSwitch <= 0.5) {
    result = current;
    newHistory = vec4(current.rgb, 0.0);
    return;
  }
  vec2 size = 1.0 / texelSize;
  vec2 jitter = frameJitter() * strength;

  // Reproject from the nearest surface around the pixel, so the edges of
  // near objects take their own motion.
  float d = current.a;
  vec2 offset = vec2(0.0);
  const vec2 kDiagonals[4] = vec2[4](vec2(-2, -2), vec2(2, -2), vec2(-2, 2), vec2(2, 2));
  float nearestAround = 1e30;
  vec2 nearestOffset = vec2(0.0);
  for (int i = 0; i < 4; ++i) {
    float around = texture(frame, t + kDiagonals[i] * texelSize).a;
    if (around < nearestAround) {
      nearestAround = around;
      nearestOffset = kDiagonals[i] * texelSize;
    }
  }
  if (nearestAround < d) {
    d = nearestAround;
    offset = nearestOffset;
  }

  float halfTangent = tan(fieldOfView * 3.14159265 / 360.0);
  vec2 a = ((t + offset) * 2.0 - 1.0) * vec2(size.x / size.y, 1.0);
  vec3 right = cross(cameraDirection, cameraUp);
  vec3 local = d * normalize(vec3(a * halfTangent, -1.0));
  vec3 world = cameraPosition + right * local.x + cameraUp * local.y - cameraDirection * local.z;

  vec3 rel = world - previousPosition;
  vec3 previousRight = cross(previousDirection, previousUp);
  vec3 seen = vec3(dot(rel, previousRight), dot(rel, previousUp), dot(rel, -previousDirection));
  vec2 previousA = seen.xy / halfTangent / -seen.z;
  vec2 motion = a - previousA;
  vec2 historyT = t - 0.5 * motion * vec2(size.y / size.x, 1.0);

  float motionAmount = clamp((abs(motion.x) + abs(motion.y)) * 10.0, 0.0, 1.0);
  float motionLength = length(motion);
  bool historyValid = all(greaterThanEqual(historyT, vec2(0.0))) && all(lessThanEqual(historyT, vec2(1.0)));
  historyT = clamp(historyT, 0.0, 1.0);

  // The 3 x 3 neighbourhood: a jitter-aware Gaussian filter and two colour
  // boxes (cross and full) averaged into the clip box.
  vec3 filtered = vec3(0.0);
  float filterWeight = 0.0;
  vec3 crossLo = vec3(1e30), crossHi = vec3(-1e30);
  vec3 boxLo = vec3(1e30), boxHi = vec3(-1e30);
  vec3 centre = compress(current.rgb);
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) {
      vec2 o = vec2(x, y);
      vec3 c = compress(texture(frame, t + o * texelSize).rgb);
      vec2 r = (o + jitter) * 0.875;
      float w = exp(-2.217 * dot(r, r));
      filtered += w * c;
      filterWeight += w;
      boxLo = min(boxLo, c);
      boxHi = max(boxHi, c);
      if (x == 0 || y == 0) {
        crossLo = min(crossLo, c);
        crossHi = max(crossHi, c);
      }
    }
  }
  filtered /= filterWeight;
  vec3 lo = (boxLo + crossLo) / 2.0;
  vec3 hi = (boxHi + crossHi) / 2.0;

  vec4 past = texture(history, historyT);
  vec3 h = compress(past.rgb);
  float contrast = luma(hi) - luma(lo);

  // Pull the history into the box towards the filtered value.
  float s = clamp(boxEntry(h, filtered, min(filtered, lo), max(filtered, hi)), 0.0, 1.0);
  h += s * (filtered - h);

  filtered = mix(filtered, centre, clamp(motionAmount * 0.5 + 1.0 / (1.0 + 128.0 * contrast), 0.0, 1.0));

  float e = 0.125 + 0.125 * motionAmount;
  float yh = luma(h);
  float blend = clamp(yh * e * (1.0 + 8.0 * motionAmount * e) / max(yh + contrast, 1e-20), 0.0, 1.0);
  float motionChange = abs(past.a - motionLength) / max(1.0, max(past.a, motionLength));
  blend = clamp(blend, 0.125 * motionChange, 0.5);

  vec3 resolved = mix(h, filtered, blend);
  float motionMeasure = max(0.5 * past.a, 2.0 * motionLength);
  if (!historyValid) {
    resolved = filtered;
    motionMeasure = 0.0;
  }

  vec3 colour = expand(mix(centre, resolved, strength));
  result = vec4(colour, d);
  if (!isFinite(vec4(colour, 0.0))) result.rgb = vec3(0.0);
  newHistory = vec4(result.rgb, motionMeasure);
  if (!isFinite(newHistory)) newHistory = vec4(0.0);
}
