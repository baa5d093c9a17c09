// The environment maps captured again without stopping the studio: the
// precalculation of each map runs in small steps, one per studio frame,
// into maps of its own, while the running maps stay bound; the finished
// maps are swapped in at once. A step is the clearing, one of the two
// captures (its six faces together: the scene's temporal accumulation and
// previous camera carry from face to face, and a studio frame between two
// faces would change what the next one sees), or one part of one level of
// one of the three filter passes (a level's atlas draw cut into bands of
// rows so that no part integrates more than kFilterPartWork samples). While a capture step
// renders, the map being made stands in the engine's list, so that its
// second capture sees its own first filtering as the load-time
// precalculation does.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class EnvironmentMap;

class CaptureJob {
 public:
  // What one step renders: scene faces and filter samples.
  struct Work {
    int32_t faces = 0;
    int64_t filterSamples = 0;
  };

  // Starts over (a running job is dropped, its maps kept for the next).
  void begin();
  bool active() const { return step_ >= 0; }
  // One step; true when the last step swapped the new maps in.
  bool step();
  void cancel();
  // 0..1 of the steps done.
  float progress() const;
  // What the next step does, for the progress line.
  std::string nextStepName() const;
  // What the last step rendered.
  const Work& lastWork() const { return lastWork_; }
  int32_t stepCount() const { return static_cast<int32_t>(steps_.size()); }
  // The maps the next capture of map `map` is made in: the ones the last
  // capture swapped out (null before the first).
  const EnvironmentMap* spare(int32_t map) const {
    return map >= 0 && map < static_cast<int32_t>(spares_.size()) ? spares_[static_cast<size_t>(map)] : nullptr;
  }
  // At most this many filter samples per step (about 0.1-0.3 s on llvmpipe;
  // a level of the middle filter integrates about 160 million, its level 1
  // five times as many).
  static constexpr int64_t kFilterPartWork = int64_t{1} << 25;

 private:
  enum Kind : uint8_t { Clear, Capture, FilterPart };
  struct Step {
    int32_t map;
    Kind kind;
    int8_t pass;  // capture 0..1, filter 0..2
    int8_t level;  // FilterPart
    int32_t part, parts;
  };
  void run(const Step& s);

  std::vector<EnvironmentMap*> spares_;  // one per map: the next capture's target
  std::vector<Step> steps_;
  int32_t step_ = -1;  // index into steps_, -1 when idle
  bool filtering_ = false;  // a filter begun and not ended (its atlas held)
  Work lastWork_;
};
