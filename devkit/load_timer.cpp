// Loading-step timestamps from the loading screen's swap hook.
#include "devkit/load_timer.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "app/loading_screen.h"
#include "devkit/frame_capture.h"
#include "seam/window.h"

namespace {
using Clock = std::chrono::steady_clock;
Clock::time_point started;
// Step k sits at index k - 1.
std::vector<double> stepMoments;  // seconds since start at which step k (1-based) was presented
// 0 asks for no picture.
uint32_t wantedStep = 0;
std::string wantedPath;
bool pictureWritten = false;
std::string pictureError;
int screenW = 0, screenH = 0;

double secondsSinceStart() { return std::chrono::duration<double>(Clock::now() - started).count(); }

// Stands in for the loading screen's swap. If the counter has moved by more than one, the steps
// between get the present moment too: with 3 moments stored and the counter at 5, two are added.
void timedSwap() {
  // The black frames after the last step present again with the same count.
  bool newStep = stepMoments.size() < loadingScreen.loadingStep;
  while (stepMoments.size() < loadingScreen.loadingStep) stepMoments.push_back(secondsSinceStart());
  if (newStep && wantedStep != 0 && loadingScreen.loadingStep == wantedStep) {
    // Read before the swap, while the back buffer still holds the frame. The step's moment is
    // already taken, so the time spent on the PNG counts towards the next step.
    pictureWritten = writePng(wantedPath, readScreen(screenW, screenH), &pictureError);
  }
  platformSwapBuffers();
}

// Returns at once, so waits asked for through the loading screen's hook take no time.
void noSleep(uint32_t) {}

// A step beyond the last one recorded gets the last moment, so rows the load never reached come
// out as 0 seconds and not as a read past the end. With 10 moments, step 12 gives that of step 10.
double moment(size_t step) {
  if (step == 0) return 0.0;
  if (stepMoments.empty()) return 0.0;
  return stepMoments[(step <= stepMoments.size() ? step : stepMoments.size()) - 1];
}
}  // namespace

void startLoadTimer(uint32_t pictureStep, const char* picturePath, int width, int height) {
  wantedStep = pictureStep;
  wantedPath = picturePath ? picturePath : "";
  screenW = width;
  screenH = height;
  started = Clock::now();
  loadingScreen.swap = timedSwap;
  loadingScreen.sleep = noSleep;
}

// The total runs up to this call, so it also holds time after the last step, which belongs to no
// row.
LoadTimes finishLoadTimer() {
  LoadTimes t{};
  t.total = secondsSinceStart();
  t.steps = static_cast<uint32_t>(stepMoments.size());
  if (wantedStep != 0 && !pictureWritten) {
    t.pictureError = !pictureError.empty() ? pictureError
                                           : "the loading screen has no step " + std::to_string(wantedStep) +
                                                 " (it took " + std::to_string(t.steps) + ")";
  }
  // Neighbouring rows share a boundary, so no time between them is lost or counted twice. If row 0
  // runs through step 3 and row 1 through step 5, row 1 gets moment(5) - moment(3).
  for (int32_t row = 0; row < LOAD_STEP_COUNT; ++row)
    t.seconds[row] = moment(loadingStepsThrough(row + 1)) - moment(loadingStepsThrough(row));
  return t;
}

std::string describeLoadTimes(const LoadTimes& times) {
  std::string text;
  for (int32_t row = 0; row < LOAD_STEP_COUNT; ++row) {
    char part[96];
    std::snprintf(part, sizeof part, "%s%s %.2f", row == 0 ? "" : ", ", loadSteps[row].name, times.seconds[row]);
    text += part;
  }
  return text;
}
