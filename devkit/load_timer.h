// Times the show's loading through the loading screen's presentation hook:
// every loading step presents one frame, so the moments at which the step
// counter moves split the load into its phases. Also drops the two black
// seconds of the loading screen.
#pragma once
#include <cstdint>
#include <string>

// Installs the hooks; call before loadShow(). When `pictureStep` is above
// 0, the loading frame of that step is written to `picturePath` (the screen
// is width x height).
void startLoadTimer(uint32_t pictureStep = 0, const char* picturePath = nullptr, int width = 0, int height = 0);

struct LoadTimes {
  double beforeFirstStep;  // music decode, fonts
  double shaderBuild;      // the 28 programs
  double timeline;         // project data, meshes, images, scene precalcs
  double textLayers;
  double environmentMaps;
  double warmUp;
  double total;
  uint32_t steps;          // loading steps taken
  // Why the loading frame asked for was not written; empty when it was, or
  // when none was asked for.
  std::string pictureError;
};

// Splits the recorded step moments, knowing the scene, text item and
// environment map counts.
LoadTimes finishLoadTimer(int32_t scenes, int32_t textItems, int32_t environmentMaps);
