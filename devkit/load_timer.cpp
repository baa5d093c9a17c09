// Loading-step timestamps from the loading screen's swap hook.
#include "devkit/load_timer.h"

#include <chrono>
#include <vector>

#include "app/loading_screen.h"
#include "devkit/frame_capture.h"
#include "seam/window.h"

namespace {
using Clock = std::chrono::steady_clock;
Clock::time_point started;
std::vector<double> stepMoments;  // seconds since start at which step k (1-based) was presented
uint32_t wantedStep = 0;
std::string wantedPath;
bool pictureWritten = false;
std::string pictureError;
int screenW = 0, screenH = 0;

double secondsSinceStart() { return std::chrono::duration<double>(Clock::now() - started).count(); }

void timedSwap() {
  // The black frames after the last step present again with the same count.
  bool newStep = stepMoments.size() < loadingScreen.loadingStep;
  while (stepMoments.size() < loadingScreen.loadingStep) stepMoments.push_back(secondsSinceStart());
  if (newStep && wantedStep != 0 && loadingScreen.loadingStep == wantedStep) {
    pictureWritten = writePng(wantedPath, readScreen(screenW, screenH), &pictureError);
  }
  platformSwapBuffers();
}

void noSleep(uint32_t) {}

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

LoadTimes finishLoadTimer(int32_t scenes, int32_t textItems, int32_t environmentMaps) {
  LoadTimes t{};
  t.total = secondsSinceStart();
  t.steps = static_cast<uint32_t>(stepMoments.size());
  if (wantedStep != 0 && !pictureWritten) {
    t.pictureError = !pictureError.empty() ? pictureError
                                           : "the loading screen has no step " + std::to_string(wantedStep) +
                                                 " (it took " + std::to_string(t.steps) + ")";
  }
  // Step 1 follows the fonts, 2..29 the programs, then one per scene
  // precalc, text item, environment map and scene warm-up.
  const size_t shadersEnd = 29;
  const size_t timelineEnd = shadersEnd + static_cast<size_t>(scenes);
  const size_t textEnd = timelineEnd + static_cast<size_t>(textItems);
  const size_t mapsEnd = textEnd + static_cast<size_t>(environmentMaps);
  const size_t warmEnd = mapsEnd + static_cast<size_t>(scenes);
  t.beforeFirstStep = moment(1);
  t.shaderBuild = moment(shadersEnd) - moment(1);
  t.timeline = moment(timelineEnd) - moment(shadersEnd);
  t.textLayers = moment(textEnd) - moment(timelineEnd);
  t.environmentMaps = moment(mapsEnd) - moment(textEnd);
  t.warmUp = moment(warmEnd) - moment(mapsEnd);
  return t;
}
