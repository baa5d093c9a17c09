// Process-wide values of the show that the render code reads: the picture
// size, the display height, the demo time and the frame counter.
#pragma once
#include <cstdint>

#include "core/show_timing.h"

extern int32_t screenWidth;    // width of the rendered picture (1280)
extern int32_t screenHeight;   // height of the rendered picture (720)
extern int32_t displayHeight;  // height of the display mode and window (720)
extern float demoTime;         // beats, written once per frame
extern int32_t frameIndex;     // frames completed; uniform LOCATION_FRAME_INDEX


// The frame's time in beats for a device position in samples. The count is
// unsigned: positions at or above 2^31 stay positive.
float beatsFromSamples(uint32_t samples);
