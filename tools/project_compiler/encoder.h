// Turning a checked project into the word and float streams, in the order
// in which the engine's loadProject reads them, and counting its figures.
#pragma once
#include <string>

#include "timeline/project_codes.h"
#include "tools/project_compiler/project_model.h"

namespace project {

struct Figures {
  int scenes = 0, clips = 0, params = 0, components = 0;
  int tracks = 0, keys = 0, keyValues = 0, flaggedKeys = 0, links = 0, tracksWithoutKeys = 0;
  int blendModeCounts[BLEND_MODE_COUNT + 1] = {};  // each mode, then no effect
  int interpolationCounts[INTERPOLATION_COUNT] = {};
  int componentHistogram[17] = {};            // index = component count (17+ counted at 0)
  int words = 0, floats = 0;
};

Blocks encodeProject(const Project& project);
Figures countFigures(const Project& project, const Blocks& blocks);
std::string describeFigures(const Figures& figures);

}  // namespace project
