// The parameter binding table: for each program, which uniform locations
// take how many consecutive ParamTable value slots. Written by the build
// from data/shaders/bindings.txt; read by applyParamBindings.
#pragma once
#include <cstdint>

#include "shaders/shader_program_table.h"

struct ParamBinding {
  int32_t location;
  int32_t firstSlot;
  int32_t componentCount;  // 1 to 4
};

// Program p's bindings are bindings[bindingFirst[p]] up to, not including,
// bindings[bindingFirst[p] + bindingCounts[p]]; the ranges follow each other
// in program order without gaps.
extern const int32_t bindingCounts[SHADER_PROGRAM_COUNT];
extern const int32_t bindingFirst[SHADER_PROGRAM_COUNT];
extern const ParamBinding bindings[];
extern const int32_t bindingTotal;
