// Beat-to-pixel mapping and lane packing of the strip.
#include "studio/strip_layout.h"

#include <algorithm>
#include <numeric>

// Not clamped, and lastBeat must differ from firstBeat. With x 8, width 1000 and beats 0 to 200,
// beat 50 is at 258.
float StripLayout::xOfBeat(float beat) const {
  return x + (beat - firstBeat) / (lastBeat - firstBeat) * width;
}

// The inverse of xOfBeat(), held to the strip's ends so that a drag beyond them stays in range.
float StripLayout::beatOfX(float px) const {
  float beat = firstBeat + (px - x) / width * (lastBeat - firstBeat);
  return std::clamp(beat, firstBeat, lastBeat);
}

bool StripLayout::contains(float px, float py) const {
  return px >= x && px < x + width && py >= y && py < y + height();
}

int32_t packLanes(std::vector<StripBlock>& blocks, int32_t maxLanes) {
  std::vector<size_t> order(blocks.size());
  std::iota(order.begin(), order.end(), 0);
  // Indices are sorted, not the blocks, so the caller's order survives.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return blocks[a].start < blocks[b].start; });
  std::vector<float> laneEnds;
  for (size_t i : order) {
    StripBlock& block = blocks[i];
    int32_t lane = -1;
    for (size_t l = 0; l < laneEnds.size(); ++l) {
      // Touching blocks may share a lane: 0-8, 4-12 and 8-16 get lanes 0, 1 and 0.
      if (laneEnds[l] <= block.start) {
        lane = static_cast<int32_t>(l);
        break;
      }
    }
    if (lane < 0 && static_cast<int32_t>(laneEnds.size()) < maxLanes) {
      laneEnds.push_back(block.start);
      lane = static_cast<int32_t>(laneEnds.size()) - 1;
    }
    if (lane < 0) lane = maxLanes - 1;
    block.lane = lane;
    // In the shared last lane a block can end before an earlier one, hence the maximum.
    laneEnds[static_cast<size_t>(lane)] = std::max(laneEnds[static_cast<size_t>(lane)], block.end);
  }
  return static_cast<int32_t>(laneEnds.size());
}
