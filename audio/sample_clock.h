// The played position between device measurements: a device measures its
// heard count every few milliseconds, and a frame may come at any moment in
// between. The clock runs the last measurement on at the playback rate with
// the monotonic clock, never past the frames written to the device (what has
// not been written cannot have been heard) and never backwards; a seek (a new
// epoch) starts it again from the device's fresh count.
#pragma once
#include <cstdint>

#include "seam/music_device.h"

// The heard count at `nowNs` from `report`, at `rate` frames per second.
uint64_t extrapolateHeard(const MusicClockReport& report, int64_t nowNs, uint32_t rate);

// The same held monotonic. Used from one thread (the main loop's).
class SampleClock {
 public:
  uint64_t read(const MusicClockReport& report, int64_t nowNs, uint32_t rate, uint32_t epoch);

 private:
  uint64_t last_ = 0;
  uint32_t epoch_ = 0;
};
