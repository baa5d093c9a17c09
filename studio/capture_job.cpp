// Capturing the environment maps one small step per frame.
#include "studio/capture_job.h"

#include "core/engine_context.h"
#include "render/environment_map.h"

namespace {
// The load-time precalculation's three filter passes.
const float kFilterStrength[3] = {0.02f, 0.2f, 0.2f};
const bool kFilterSeparate[3] = {false, false, true};
const char* const kCaptureNames[2] = {"first capture", "second capture"};
const char* const kFilterNames[3] = {"first filter", "filter", "second filter"};
}  // namespace

void CaptureJob::begin() {
  cancel();
  EngineContext& context = EngineContext::instance();
  const int32_t mapCount = context.environmentMapCount();
  while (static_cast<int32_t>(spares_.size()) < mapCount) spares_.push_back(new EnvironmentMap());
  steps_.clear();
  for (int32_t m = 0; m < mapCount; ++m) {
    steps_.push_back({m, Clear, 0, 0, 0, 1});
    // The order of captureAndFilter: capture, filter, capture, filter, filter.
    const int8_t order[5][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {1, 2}};
    for (const auto& o : order) {
      if (o[0] == 0) {
        steps_.push_back({m, Capture, o[1], 0, 0, 1});
        continue;
      }
      const int8_t pass = o[1];
      for (int8_t level = 1; level < ENVIRONMENT_LEVELS; ++level) {
        const int32_t parts = filterLevelParts(level, kFilterStrength[pass], kFilterSeparate[pass], kFilterPartWork);
        for (int32_t p = 0; p < parts; ++p) steps_.push_back({m, FilterPart, pass, level, p, parts});
      }
    }
  }
  step_ = steps_.empty() ? -1 : 0;
}

void CaptureJob::cancel() {
  if (active() && filtering_) {
    // Frees the atlas and, for a separate pass, its sources.
    const Step& s = steps_[static_cast<size_t>(step_)];
    spares_[static_cast<size_t>(s.map)]->endFilter(kFilterSeparate[s.pass]);
  }
  filtering_ = false;
  step_ = -1;
}

float CaptureJob::progress() const {
  if (!active() || steps_.empty()) return 0.0f;
  return static_cast<float>(step_) / static_cast<float>(steps_.size());
}

std::string CaptureJob::nextStepName() const {
  if (!active()) return "";
  const Step& s = steps_[static_cast<size_t>(step_)];
  switch (s.kind) {
    case Clear: return "clearing";
    case Capture: return kCaptureNames[s.pass];
    case FilterPart: {
      std::string name = std::string(kFilterNames[s.pass]) + ", level " + std::to_string(s.level);
      if (s.parts > 1) name += ", part " + std::to_string(s.part + 1) + " of " + std::to_string(s.parts);
      return name;
    }
  }
  return "";
}

void CaptureJob::run(const Step& s) {
  EngineContext& context = EngineContext::instance();
  EnvironmentMap*& slot = context.environmentMaps.items[s.map];
  EnvironmentMap* running = slot;
  EnvironmentMap* fresh = spares_[static_cast<size_t>(s.map)];
  lastWork_ = Work();
  switch (s.kind) {
    case Clear:
      fresh->setCapture(running->captureTime, running->capturePosition);
      fresh->createTextures();
      fresh->clearCubes(0, ENVIRONMENT_LEVELS);
      break;
    case Capture:
      // The captured scene samples this very map: the new one, as it
      // would during loading.
      slot = fresh;
      fresh->capture();
      slot = running;
      lastWork_.faces = 6;
      break;
    case FilterPart: {
      const float strength = kFilterStrength[s.pass];
      const bool separate = kFilterSeparate[s.pass];
      if (s.level == 1 && s.part == 0) {
        fresh->beginFilter(separate);
        filtering_ = true;
      }
      fresh->filterPart(s.level, strength, separate, s.part, s.parts);
      lastWork_.filterSamples =
          (filterLevelWork(s.level, strength, separate) + s.parts - 1) / s.parts;
      if (s.level == ENVIRONMENT_LEVELS - 1 && s.part + 1 == s.parts) {
        fresh->endFilter(separate);
        filtering_ = false;
        if (s.pass == 2) {
          slot = fresh;
          spares_[static_cast<size_t>(s.map)] = running;
        }
      }
      break;
    }
  }
}

bool CaptureJob::step() {
  if (!active()) return false;
  run(steps_[static_cast<size_t>(step_)]);
  ++step_;
  if (step_ < static_cast<int32_t>(steps_.size())) return false;
  step_ = -1;
  return true;
}
