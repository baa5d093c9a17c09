// TextItem: up to twelve lines of text that become one text layer.
#pragma once

constexpr int TEXT_ITEM_LINES = 12;

struct TextItem {
  const char* lines[TEXT_ITEM_LINES];  // top to bottom; "" leaves a line blank
  bool signedDistance;                 // compute the signed distance into alpha
};
