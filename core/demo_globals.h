// Process-wide values of the show that the render code reads: the picture
// size, the display height, the demo time and the frame counter.
#pragma once
#include <cstdint>

extern int32_t screenWidth;    // width of the rendered picture (1280)
extern int32_t screenHeight;   // height of the rendered picture (720)
extern int32_t displayHeight;  // height of the display mode and window (720)
extern float demoTime;         // beats, written once per frame
extern int32_t frameIndex;     // frames completed; uniform LOCATION_FRAME_INDEX

// 44100 samples per second at 101 beats per minute, as the f32 26198.02
// (exactly 26198.01953125), used in a double-precision division.
constexpr float SAMPLES_PER_BEAT = 26198.02f;

// The frame's time in beats for a device position in samples. The count is
// unsigned: positions at or above 2^31 stay positive.
float beatsFromSamples(uint32_t samples);
