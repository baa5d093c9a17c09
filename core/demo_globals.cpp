// Storage of the process-wide values.
#include "core/demo_globals.h"

// Holds the shared frame values with their starting settings and converts sample positions to
// beats.
int32_t screenWidth = 1280;
int32_t screenHeight = 720;
int32_t displayHeight = 720;
float demoTime = 0.0f;
int32_t frameIndex = 0;

float beatsFromSamples(uint32_t samples) {
  // Float holds whole numbers exactly only up to 2^24, so 16777217 becomes 16777216.
  float count = static_cast<float>(samples);
  return static_cast<float>(static_cast<double>(count) / static_cast<double>(SAMPLES_PER_BEAT));
}
