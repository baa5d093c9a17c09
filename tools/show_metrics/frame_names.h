// The beat of a frame PNG, read from the name the frame renderer gives it:
// beat_012.png and beat_012.250.png for stills, frame_00004.png for the
// frames of a beat range (their beat needs the range start and frame rate).
#pragma once

#include <string>

struct RangeTiming {
  bool known = false;   // false: frame_NNNNN names cannot be placed
  double startBeat = 0.0;
  double fps = 60.0;
};

constexpr double kShowBeatsPerSecond = 101.0 / 60.0;

// True and the beat when the name is one the frame renderer writes.
bool beatFromFrameName(const std::string& name, const RangeTiming& timing, double& beat);
