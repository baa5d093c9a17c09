// Capturing the environment maps one engine step per frame.
#include "studio/capture_job.h"

#include "core/engine_context.h"
#include "render/environment_map.h"

namespace {
// Recaptures the environment maps in small steps, a step per call, so the running maps stay in use
// meanwhile. begin() sets the counter, and step() derives both the map and its stage from that one
// number. A new map is built in a spare and takes its place in the engine's list at its last
// stage, where the old map becomes the spare.
const char* const kStepNames[CaptureJob::kStepsPerMap] = {
    "clearing", "first capture", "first filter", "second capture", "filter", "second filter",
};
}  // namespace

void CaptureJob::begin() {
  EngineContext& context = EngineContext::instance();
  mapCount_ = context.environmentMapCount();
  while (static_cast<int32_t>(spares_.size()) < mapCount_) spares_.push_back(new EnvironmentMap());
  step_ = mapCount_ > 0 ? 0 : -1;
}

float CaptureJob::progress() const {
  if (!active() || mapCount_ == 0) return 0.0f;
  return static_cast<float>(step_) / static_cast<float>(mapCount_ * kStepsPerMap);
}

std::string CaptureJob::nextStepName() const {
  if (!active()) return "";
  return kStepNames[step_ % kStepsPerMap];
}

bool CaptureJob::step() {
  if (!active()) return false;
  EngineContext& context = EngineContext::instance();
  // With six steps per map, step 8 is map 1 in case 2, its first filter.
  const int32_t index = step_ / kStepsPerMap;
  EnvironmentMap*& slot = context.environmentMaps.items[index];
  EnvironmentMap* running = slot;
  EnvironmentMap* fresh = spares_[static_cast<size_t>(index)];
  switch (step_ % kStepsPerMap) {
    case 0:
      fresh->setCapture(running->captureTime, running->capturePosition);
      fresh->createTextures();
      fresh->clearCubes(0, ENVIRONMENT_LEVELS);
      break;
    case 1:
    case 3:
      // The captured scene samples this very map: the new one, as it
      // would during loading.
      slot = fresh;
      fresh->capture();
      slot = running;
      break;
    case 2: fresh->filter(0.02f, false); break;
    case 4: fresh->filter(0.2f, false); break;
    case 5:
      fresh->filter(0.2f, true);
      slot = fresh;
      // The replaced map is kept as the target of the next capture, so no map is allocated or
      // freed here.
      spares_[static_cast<size_t>(index)] = running;
      break;
  }
  ++step_;
  if (step_ < mapCount_ * kStepsPerMap) return false;
  step_ = -1;
  return true;
}
