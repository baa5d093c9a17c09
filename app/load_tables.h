// The two built-in tables of the load-time sequence: the environment maps to
// capture and the text items to render. The loading screen counts their
// entries in its step total, so the bar fills exactly once.
#pragma once
#include <cstdint>

#include "text/text_item.h"

struct EnvironmentMapEntry {
  float captureTime;        // beats
  float capturePosition[3]; // where the cube is captured from
};

extern const EnvironmentMapEntry environmentMapTable[];
extern const int32_t environmentMapTableCount;

// The table holds one record (twelve empty lines) but counts none: the show
// has no text layer. Raise the count to render its items.
extern const TextItem textItemTable[];
extern const int32_t textItemTableCount;
