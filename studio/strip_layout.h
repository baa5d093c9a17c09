// Where things are in the timeline strip along the bottom of the window:
// the beat ruler, one row of scene blocks and lanes of clip blocks, and the
// mapping between beats and window x that drawing and scrubbing share.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct StripBlock {
  float start = 0.0f, end = 0.0f;  // beats
  int32_t lane = 0;                // 0 for scenes; clips from 0 in their own rows
  std::string label;
};

struct StripLayout {
  float x = 0.0f, y = 0.0f, width = 0.0f;  // window pixels, top left of the strip
  float firstBeat = 0.0f, lastBeat = 1.0f;
  int32_t clipLanes = 0;
  // The curve lane of the first selected track (window pixels; both 0
  // while no track is selected).
  float curveTop = 0.0f, curveBottom = 0.0f;

  static constexpr float kRulerHeight = 16.0f;
  static constexpr float kSceneHeight = 16.0f;
  static constexpr float kLaneHeight = 11.0f;

  float height() const { return kRulerHeight + kSceneHeight + kLaneHeight * static_cast<float>(clipLanes) + 4.0f; }
  float xOfBeat(float beat) const;
  // Clamped to [firstBeat, lastBeat].
  float beatOfX(float px) const;
  bool contains(float px, float py) const;
};

// Packs blocks into the fewest lanes so that no two in a lane overlap (in
// order of their start; a block goes to the first lane that is free), at
// most `maxLanes` (the rest share the last). Returns the lane count.
int32_t packLanes(std::vector<StripBlock>& blocks, int32_t maxLanes);
