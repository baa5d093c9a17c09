// Evaluating the animated parameters for a time: every frame the table is
// reset to its initial values and every clip whose range holds the time
// writes its tracks into it, interpolated from the keys and blended by the
// clip's mode.
#pragma once
#include "core/dyn_array.h"
#include "timeline/clip.h"
#include "core/param_table.h"

// Writes the track's value at `localTime` (beats from its clip's start) into
// `out`, one f32 per component of the track's parameter. A track without
// keys yields the parameter's initial values.
void evaluateTrack(const ParamTable& table, const ParamTrack& track, float localTime, int32_t kind, float* out);

// Evaluates the track and blends the result into the table's values.
void applyTrack(ParamTable& table, const ParamTrack& track, float localTime, int32_t blendMode, int32_t kind);

// Rebuilds every value of `table` for `time` from `clips` (in list order) and
// leaves the effective time in `demoTime`.
void evaluateParams(ParamTable& table, const DynArray<Clip*>& clips, float time);

// The same on the engine context's table and clips.
void evaluateParams(float time);
