// The environment maps captured again without stopping the studio: the
// precalculation of each map runs one step per studio frame (creating and
// clearing, the two captures and the three filter passes) into maps of its
// own, while the running maps stay bound; the finished maps are swapped in
// at once. While a capture step renders, the map being made stands in the
// engine's list, so that its second capture sees its own first filtering as
// the load-time precalculation does.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class EnvironmentMap;

class CaptureJob {
 public:
  // Starts over (a running job is dropped, its maps kept for the next).
  void begin();
  bool active() const { return step_ >= 0; }
  // One step; true when the last step swapped the new maps in.
  bool step();
  void cancel() { step_ = -1; }
  // 0..1 of the steps done.
  float progress() const;
  // What the next step does, for the progress line.
  std::string nextStepName() const;
  static constexpr int32_t kStepsPerMap = 6;

 private:
  std::vector<EnvironmentMap*> spares_;  // one per map: the next capture's target
  int32_t step_ = -1;                   // over all maps, -1 when idle
  int32_t mapCount_ = 0;
};
