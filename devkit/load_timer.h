// Times the show's loading through the loading screen's presentation hook:
// every loading step presents one frame, so the moments at which the step
// counter moves split the load into its phases. Also drops the two black
// seconds of the loading screen.
#pragma once
#include <cstdint>
#include <string>

#include "app/load_steps.h"

// Installs the hooks; call before loadShow(). When `pictureStep` is above
// 0, the loading frame of that step is written to `picturePath` (the screen
// is width x height).
void startLoadTimer(uint32_t pictureStep = 0, const char* picturePath = nullptr, int width = 0, int height = 0);

// Seconds per row of the load-step table (app/load_steps.h): from the bar
// step that ends the row before to the last bar step of the row (a row
// without bar steps counts 0, its time goes to the next row that has some).
struct LoadTimes {
  double seconds[LOAD_STEP_COUNT];
  double total;
  uint32_t steps;  // loading steps taken
  // Why the loading frame asked for was not written; empty when it was, or
  // when none was asked for.
  std::string pictureError;
};

// Splits the recorded step moments by the rows of the load-step table.
LoadTimes finishLoadTimer();

// "music and fonts 0.77, shader build 0.73, ...": every row's seconds.
std::string describeLoadTimes(const LoadTimes& times);
