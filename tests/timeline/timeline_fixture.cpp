// Helpers shared by the timeline tests.
#include "tests/timeline/timeline_fixture.h"

#include "timeline/timeline.h"

// The list's length sets the component count: {1, 1, 1} makes one parameter of three components.
// Each value goes into the current slot, the previous slot and the descriptor's initial values, so
// all three agree from the start.
int32_t addParamWithValues(ParamTable& table, std::initializer_list<float> initial) {
  const int32_t index = table.addParam(static_cast<int32_t>(initial.size()));
  ParamDescriptor& descriptor = table.descriptor(index);
  int32_t j = 0;
  for (float v : initial) {
    table.value(descriptor.firstSlot + j) = v;
    table.previous(descriptor.firstSlot + j) = v;
    descriptor.initialValues.push(v);
    ++j;
  }
  return index;
}

// Keys keep the order given, without sorting, and their times count from the clip's start. An
// empty list gives a track without keys.
ParamTrack makeTrack(int32_t param, std::initializer_list<KeySpec> keys) {
  ParamTrack track;
  track.param = param;
  for (const KeySpec& spec : keys) {
    TrackKey key;
    key.time = spec.time;
    key.flags = spec.flags;
    for (float v : spec.values) key.values.push(v);
    track.keys.push(key);
  }
  return track;
}

Clip* makeClip(float start, float end, int32_t blendMode, int32_t interpolation,
               std::initializer_list<ParamTrack> tracks) {
  // The caller owns the clip and deletes it.
  Clip* clip = new Clip();
  clip->start = start;
  clip->end = end;
  clip->blendMode = blendMode;
  clip->interpolation = interpolation;
  for (const ParamTrack& track : tracks) clip->tracks.push(track);
  return clip;
}

void resetEngineContext() {
  EngineContext& context = EngineContext::instance();
  context.scenes.clear();
  context.clips.clear();
  context.params.clear();
  context.sceneFactories.clear();
  context.imageArrays.clear();
  // These globals live outside the context, so clearing it would leave their values from the
  // previous test.
  lastScene = nullptr;
  previousTime = 0.0f;
  frameDelta = 0.0f;
}
