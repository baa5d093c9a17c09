// Turning a checked project into the word and float streams, in the order
// in which the engine's loadProject reads them, and counting its figures.
#pragma once
#include <string>

#include "tools/project_compiler/project_model.h"

namespace project {

struct Figures {
  int scenes = 0, clips = 0, params = 0, components = 0;
  int tracks = 0, keys = 0, keyValues = 0, flaggedKeys = 0, links = 0, tracksWithoutKeys = 0;
  int blendModeCounts[4] = {0, 0, 0, 0};     // 0, 1, 2, no effect
  int interpolationCounts[5] = {0, 0, 0, 0, 0};
  int componentHistogram[17] = {};            // index = component count (17+ counted at 0)
  int words = 0, floats = 0;
};

Blocks encodeProject(const Project& project);
Figures countFigures(const Project& project, const Blocks& blocks);
std::string describeFigures(const Figures& figures);

}  // namespace project
