// The animated parameters: small f32 vectors in consecutive slots of one
// flat array, addressed by slot index. `values` is what every reader uses;
// `previousValues` is the previous frame's copy (motion-dependent passes).
#pragma once
#include "core/dyn_array.h"

struct ParamDescriptor {
  int32_t componentCount = 1;
  int32_t firstSlot = -1;
  DynArray<float> initialValues;
};

struct ParamTable {
  DynArray<float> values;
  DynArray<float> previousValues;
  DynArray<ParamDescriptor> descriptors;
  // Room for one track result of the widest parameter, so that evaluating a
  // frame allocates nothing; grown by addParam.
  DynArray<float> scratch;

  // Appends a parameter of `componentCount` zero slots; returns its index.
  int32_t addParam(int32_t componentCount);
  // Drops every parameter (tests and tools that load more than one project).
  void clear();

  float& value(int32_t slot) { return values.items[slot]; }
  float& previous(int32_t slot) { return previousValues.items[slot]; }
  ParamDescriptor& descriptor(int32_t param) { return descriptors.items[param]; }
};

// Parameter 0: when its value is not -1 it replaces the evaluation time.
constexpr int32_t TIME_OVERRIDE_PARAM = 0;
