// The load-step table and the loading screen's step total summed from it.
#include "app/load_steps.h"

#include "app/load_sequence.h"
#include "app/load_tables.h"
#include "app/run_demo.h"
#include "app/timeline_start.h"
#include "shaders/shader_program_table.h"
#include "timeline/project_data.h"

namespace {
uint32_t one() { return 1; }
uint32_t none() { return 0; }
uint32_t shaderPrograms_() { return static_cast<uint32_t>(SHADER_BUILD_LOADING_STEPS); }
// The scene count is the project's first word, read before the project is.
uint32_t scenes() { return projectWords[0]; }
// The count is read when the total is summed, so it follows the table's size without an edit here.
uint32_t textItems() { return static_cast<uint32_t>(textItemTableCount); }
uint32_t environmentMaps() { return static_cast<uint32_t>(environmentMapTableCount); }

// These wrappers drop the options their work does not need, giving each the signature that
// LoadStep::work expects.
void buildShaders(const LoadOptions&) { shaderPrograms.buildAll(); }
void startTimeline(const LoadOptions&) { initTimeline(); }
void setUp(const LoadOptions&) { setUpLoadSequence(); }
void textLayers(const LoadOptions&) { loadTextLayers(); }
}  // namespace

// Rows must stand in enum order: both loops below index by position and do not look at the id.
const LoadStep loadSteps[LOAD_STEP_COUNT] = {
    {LOAD_MUSIC_AND_FONTS, "music and fonts", one, loadMusicAndFonts},
    {LOAD_SHADER_BUILD, "shader build", shaderPrograms_, buildShaders},
    {LOAD_TIMELINE, "timeline", scenes, startTimeline},
    {LOAD_SEQUENCE_SET_UP, "load sequence set-up", none, setUp},
    {LOAD_TEXT_LAYERS, "text layers", textItems, textLayers},
    {LOAD_ENVIRONMENT_MAPS, "environment maps", environmentMaps, loadEnvironmentMaps},
    {LOAD_WARM_UP, "warm-up", scenes, warmUpScenes},
};

uint32_t loadingStepsThrough(int32_t end) {
  uint32_t steps = 0;
  // An end beyond the table is cut to its length, and zero or less gives 0. With the shipped data,
  // end 3 gives 1 + 28 + 8 = 37.
  for (int32_t i = 0; i < end && i < LOAD_STEP_COUNT; ++i) steps += loadSteps[i].barSteps();
  return steps;
}

uint32_t loadingStepTotal() { return loadingStepsThrough(LOAD_STEP_COUNT); }

// The range is not clamped here, so callers keep it within 0 to LOAD_STEP_COUNT; an empty range
// runs nothing.
void runLoadSteps(int32_t first, int32_t end, const LoadOptions& options) {
  for (int32_t i = first; i < end; ++i) loadSteps[i].work(options);
}
