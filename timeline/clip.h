// Clips, their tracks and keys, and the (key, value) links of scene clips.
// A clip is a time range [start, end) in beats whose tracks write parameters
// of the ParamTable while the evaluation time lies inside it.
#pragma once
#include <cstdint>

#include "core/dyn_array.h"
#include "timeline/project_codes.h"

// Hermite key flags give a key one tangent for both of its sides: 0 none
// (a corner: each side keeps its chord slope), 1 the slope of the segment
// after the key, 2 the slope of the segment before it, 3 their average.
constexpr uint8_t KEY_TANGENT_NEXT = 1;
constexpr uint8_t KEY_TANGENT_PREVIOUS = 2;

struct TrackKey {
  float time = 0.0f;  // beats from the clip's start
  uint8_t flags = 0;
  DynArray<float> values;  // one per component of the track's parameter
};

struct ParamTrack {
  int32_t param = 0;
  DynArray<TrackKey> keys;  // ascending times
};

struct SceneLink {
  int32_t key;
  int32_t value;
};

struct Clip {
  int32_t blendMode = BlendReplace;
  int32_t interpolation = InterpolationLinear;
  float start = 0.0f;
  float end = 1.0f;
  DynArray<ParamTrack> tracks;
  DynArray<SceneLink> links;

  // Index in `links` of the occurrence-th link with this key (0 = the
  // first), or -1.
  int32_t findLink(int32_t key, int32_t occurrence) const;
  // The value of that link, or a shared constant -1 when there is none.
  const int32_t& linkValue(int32_t key, int32_t occurrence) const;
};
