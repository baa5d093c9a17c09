// The named load steps of start-up, in the order they run: the one list that
// the start-up works through, that the loading screen's step total is summed
// from and that the load timer, the studio and the load profiler split the
// load by. Each row takes a number of loading-bar steps (advanceLoading
// calls) known in advance from the data, so the bar fills exactly once.
//
// A row's work may run in several slices (pollLoading between them) and
// still count its bar steps only. To add a load step: its work as a
// function, its row here (name, bar steps, work) at its place in the order;
// the total, the loading screen, the load timer and the profiler follow.
#pragma once
#include <cstdint>

struct LoadOptions;

enum LoadStepId : int32_t {
  LOAD_MUSIC_AND_FONTS,   // music decoded, outline fonts; the loading screen's first frame
  LOAD_SHADER_BUILD,      // every shader program, one bar step each
  LOAD_TIMELINE,          // scene kinds, project data, meshes, images; one bar step per scene precalculation
  LOAD_SEQUENCE_SET_UP,   // swap interval, environment map objects, shared images; no bar step
  LOAD_TEXT_LAYERS,       // one bar step per text item
  LOAD_ENVIRONMENT_MAPS,  // the captures of the built-in table, one bar step per map
  LOAD_WARM_UP,           // six renders per scene, one bar step per scene
  LOAD_STEP_COUNT,
};

struct LoadStep {
  LoadStepId id;  // equal to the row's index
  const char* name;
  uint32_t (*barSteps)();  // the advanceLoading calls the work makes
  void (*work)(const LoadOptions& options);
};

extern const LoadStep loadSteps[LOAD_STEP_COUNT];

// The loading screen's step total: the bar steps of every row (with the
// shipped data 1 + 28 + 8 + 0 + 1 + 8 = 46).
uint32_t loadingStepTotal();

// The bar steps taken once rows 0 .. `end` - 1 have run.
uint32_t loadingStepsThrough(int32_t end);

// Runs the work of rows `first` .. `end` - 1 in order.
void runLoadSteps(int32_t first, int32_t end, const LoadOptions& options);
