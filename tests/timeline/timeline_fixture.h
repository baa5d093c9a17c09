// Helpers shared by the timeline tests: building parameter tables, tracks
// and clips in a few lines, and emptying the engine context between tests.
#pragma once
#include <initializer_list>
#include <vector>

#include "core/engine_context.h"
#include "core/param_table.h"
#include "timeline/clip.h"

struct KeySpec {
  float time;
  std::vector<float> values;
  uint8_t flags = 0;
};

// Appends a parameter with these initial values; returns its index.
int32_t addParamWithValues(ParamTable& table, std::initializer_list<float> initial);

ParamTrack makeTrack(int32_t param, std::initializer_list<KeySpec> keys);

Clip* makeClip(float start, float end, int32_t blendMode, int32_t interpolation,
               std::initializer_list<ParamTrack> tracks);

// Clears the context's scenes, clips, parameters, factories and image arrays
// (objects are left to the process, as the engine does).
void resetEngineContext();
