// The frame PNGs of a folder, in beat order, and reading one as RGB.
#pragma once

#include <string>
#include <vector>

#include "tools/show_metrics/frame_metrics.h"
#include "tools/show_metrics/frame_names.h"

struct FrameFile {
  double beat = 0.0;
  std::string name;  // file name inside the folder
};

// Files whose names the frame renderer writes, sorted by beat; other files
// are counted in ignored. False with a message when the folder cannot be read.
bool listFrames(const std::string& folder, const RangeTiming& timing, std::vector<FrameFile>& files, int& ignored,
                std::string& error);
bool loadFrame(const std::string& path, Frame& frame, std::string& error);
