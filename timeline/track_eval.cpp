// Track interpolation (five kinds), blending and the per-frame evaluation.
// Nothing here allocates: a track's result goes to the table's scratch.
#include "timeline/track_eval.h"

#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "core/scalar_math.h"

namespace {
constexpr float kPi = 3.1415927f;

// Slope of a segment. Keys may share a time; such a zero-length segment
// holds its later key's value, so it has no slope of its own.
float slope(float fromValue, float toValue, float fromTime, float toTime) {
  float span = toTime - fromTime;
  return span == 0.0f ? 0.0f : (toValue - fromValue) / span;
}

// Position of x within [from, to]; a zero-length span counts as reached, so
// the later key holds instead of a division by zero.
float fraction(float x, float from, float to) {
  float span = to - from;
  return span == 0.0f ? 1.0f : (x - from) / span;
}

float lerp(float p, float q, float s) { return (1.0f - s) * p + s * q; }

float zeroIfNaN(float x) { return x != x ? 0.0f : x; }

// The kinds that interpolate between keys; any kind outside 0..4 gives 0,
// except on a two-key track, where every kind of 1 or more is linear.
bool interpolates(int32_t kind) { return kind >= InterpolationLinear && kind <= InterpolationHermite; }

// Four neighbouring keys: i0 and i1 bound the segment, im precedes it and i2 follows it. A missing
// neighbour repeats the end key's index with an invented time one beat away.
struct Segment {
  int32_t im, i0, i1, i2;
  float tm, t0, t1, t2;
  int32_t kind;
};

// The keys around x and the kind that applies there.
Segment findSegment(const DynArray<TrackKey>& keys, float x, int32_t kind) {
  const int32_t n = keys.count;
  Segment s;
  // Stays in force when no key lies after x, so times past the end use the last segment. The
  // strict comparison below makes a key hit exactly the segment's start: with keys at 0, 4 and 8,
  // x = 4 gives i0 = 1 and i1 = 2.
  s.i1 = n - 1;
  for (int32_t i = 0; i < n; ++i) {
    if (keys.items[i].time > x) {
      s.i1 = i;
      break;
    }
  }
  s.t1 = keys.items[s.i1].time;
  // Counts the real keys among the four, as opposed to the repeated ones; the kind is chosen from
  // it below.
  int32_t count = 1;
  s.i0 = s.i1 - 1;
  if (s.i0 < 0) {
    s.i0 = 0;
    s.t0 = s.t1 - 1.0f;
  } else {
    s.t0 = keys.items[s.i0].time;
    ++count;
  }
  s.im = s.i0 - 1;
  if (s.im < 0) {
    s.im = 0;
    s.tm = s.t0 - 1.0f;
  } else {
    s.tm = keys.items[s.im].time;
    ++count;
  }
  s.i2 = s.i1 + 1;
  if (s.i2 > n - 1) {
    s.i2 = n - 1;
    s.t2 = s.t1 + 1.0f;
  } else {
    s.t2 = keys.items[s.i2].time;
    ++count;
  }
  s.kind = kind;
  // A lone key yields its own value at every time. Two real keys mean a two-key track or a time
  // before the first key; the curved kinds lack neighbours there and fall back to a line.
  if (count == 1) {
    s.kind = InterpolationStep;
  } else if (count == 2 && kind >= InterpolationLinear) {
    s.kind = InterpolationLinear;
    if (s.i1 != s.i2) {
      // Before the first key: extend the first segment backwards.
      s.i0 = s.i1;
      s.t0 = s.t1;
      s.i1 = s.i2;
      s.t1 = s.t2;
    }
  }
  return s;
}

// Starts from the straight line and adds a correction per end, proportional to how far the wanted
// tangent differs from the chord. Flag NEXT alone on the first key, or PREVIOUS alone on the
// second, asks for the chord itself, so neither needs a correction.
float hermite(const Segment& s, float u, float ym, float y0, float y1, float y2, uint8_t flags0,
              uint8_t flags1) {
  float dt = s.t1 - s.t0;
  float chord = slope(y0, y1, s.t0, s.t1);
  float value = (1.0f - u) * y0 + u * y1;
  if (flags0 & KEY_TANGENT_PREVIOUS) {
    float previous = slope(ym, y0, s.tm, s.t0);
    float m0 = flags0 == KEY_TANGENT_PREVIOUS ? previous : (previous + chord) * 0.5f;
    // The cubic is 0 at both keys and has slope 1 at u = 0 only, so it bends the start without
    // moving a key; dt turns slope per beat into slope per u. With a chord of 2, a previous slope
    // of 0, flags 3 and dt = 1, m0 is 1 and the line's 1 at u = 0.5 becomes 0.875.
    value += (u - 2.0f * u * u + u * u * u) * dt * (m0 - chord);
  }
  if (flags1 & KEY_TANGENT_NEXT) {
    float next = slope(y1, y2, s.t1, s.t2);
    float m1 = flags1 == KEY_TANGENT_NEXT ? next : (chord + next) * 0.5f;
    value += (u * u * u - u * u) * dt * (m1 - chord);
  }
  return value;
}
}  // namespace

void evaluateTrack(const ParamTable& table, const ParamTrack& track, float localTime, int32_t kind, float* out) {
  const ParamDescriptor& descriptor = table.descriptors.items[track.param];
  const int32_t components = descriptor.componentCount;
  const DynArray<TrackKey>& keys = track.keys;
  if (keys.count == 0) {
    for (int32_t j = 0; j < components; ++j) out[j] = descriptor.initialValues.items[j];
    return;
  }
  const float x = localTime;
  const Segment s = findSegment(keys, x, kind);
  const TrackKey& km = keys.items[s.im];
  const TrackKey& k0 = keys.items[s.i0];
  const TrackKey& k1 = keys.items[s.i1];
  const TrackKey& k2 = keys.items[s.i2];
  // Equal key times: the later key holds (see `fraction`).
  const bool held = s.t1 == s.t0;
  const float u = fraction(x, s.t0, s.t1);
  for (int32_t j = 0; j < components; ++j) {
    const float ym = km.values.items[j], y0 = k0.values.items[j];
    const float y1 = k1.values.items[j], y2 = k2.values.items[j];
    if (held && interpolates(s.kind)) {
      out[j] = y1;
      continue;
    }
    float result;
    switch (s.kind) {
      case InterpolationStep:
        result = x < s.t1 ? y0 : y1;
        break;
      case InterpolationLinear:
        result = (1.0f - u) * y0 + u * y1;
        break;
      case InterpolationCatmullRom: {
        float a = zeroIfNaN(0.5f * y2 + 1.5f * y0 - 0.5f * ym - 1.5f * y1);
        float b = zeroIfNaN(ym - 2.5f * y0 + 2.0f * y1 - 0.5f * y2);
        float d = zeroIfNaN(0.5f * y1 - 0.5f * ym);
        result = a * u * u * u + b * u * u + d * u + zeroIfNaN(y0);
        break;
      }
      case InterpolationCosineBlend: {
        float w = (1.0f - cosine(kPi * u)) * 0.5f;
        float un = fraction(x, s.t1, s.t2);
        float up = fraction(x, s.tm, s.t0);
        result = 0.5f * (w * lerp(y1, y2, un) + lerp(y0, y1, u) + (1.0f - w) * lerp(ym, y0, up));
        break;
      }
      case InterpolationHermite:
        result = hermite(s, u, ym, y0, y1, y2, k0.flags, k1.flags);
        break;
      default:
        result = 0.0f;
        break;
    }
    out[j] = result;
  }
}

void applyTrack(ParamTable& table, const ParamTrack& track, float localTime, int32_t blendMode, int32_t kind) {
  // One buffer serves all tracks, so the result must be blended before the next track is
  // evaluated, and it must hold the widest parameter.
  float* result = table.scratch.items;
  evaluateTrack(table, track, localTime, kind, result);
  const ParamDescriptor& descriptor = table.descriptors.items[track.param];
  float* slots = table.values.items + descriptor.firstSlot;
  for (int32_t i = 0; i < descriptor.componentCount; ++i) {
    switch (blendMode) {
      case BlendReplace:
        slots[i] = result[i];
        break;
      case BlendAdd:
        slots[i] = result[i] + slots[i];
        break;
      case BlendMultiply:
        slots[i] = result[i] * slots[i];
        break;
      default:
        break;
    }
  }
}

void evaluateParams(ParamTable& table, const DynArray<Clip*>& clips, float time) {
  // Set before the early return, so that the time is valid even with an empty table or no clips.
  demoTime = time;
  // Before a project is loaded there is no parameter 0 to look at.
  if (table.descriptors.count == 0) return;
  for (int32_t p = 0; p < table.descriptors.count; ++p) {
    const ParamDescriptor& descriptor = table.descriptors.items[p];
    copyBytes(table.values.items + descriptor.firstSlot, descriptor.initialValues.items,
              sizeof(float) * static_cast<size_t>(descriptor.componentCount));
  }
  bool overrideApplied = false;
  float* overrideSlot = table.values.items + table.descriptors.items[TIME_OVERRIDE_PARAM].firstSlot;
  // List order matters: from an initial 1, replacing by 2 and then multiplying by 3 gives 6, while
  // the reverse order gives 2.
  for (int32_t c = 0; c < clips.count; ++c) {
    const Clip& clip = *clips.items[c];
    // Exactly -1 means no override. The slot is read again for each clip, so an override affects
    // only the clips after the one that wrote it.
    const float effective = *overrideSlot == -1.0f ? time : *overrideSlot;
    demoTime = effective;
    if (clip.start <= effective && effective < clip.end) {
      const float local = effective - clip.start;
      for (int32_t t = 0; t < clip.tracks.count; ++t) {
        applyTrack(table, clip.tracks.items[t], local, clip.blendMode, clip.interpolation);
      }
    }
    if (*overrideSlot != -1.0f && !overrideApplied) {
      // The override is written as a position within its own clip's range.
      *overrideSlot = clip.start + *overrideSlot * (clip.end - clip.start);
      demoTime = *overrideSlot;
      overrideApplied = true;
    }
  }
}

void evaluateParams(float time) {
  EngineContext& context = EngineContext::instance();
  evaluateParams(context.params, context.clips, time);
}
