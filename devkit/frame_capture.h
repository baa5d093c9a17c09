// One frame of the show at a chosen beat on the manual clock, and the screen
// picture read back from the default framebuffer before the swap.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A headless run of the show at width x height on the manual clock, set up
// before openShowDisplay: the screen and display sizes, the clock at 0.
void prepareManualShow(int width, int height);

// Music samples that put the clock at (or just past) `beat`.
uint32_t samplesForBeat(float beat);

// The main loop's frame at `beat`, without the swap: clock, timeline step,
// frame counter, previous-values copy.
void renderFrameAt(float beat);
// Presents the frame (after any read-back).
void presentFrame();

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // rows top-down
};
Picture readScreen(int width, int height);
// The picture as a PNG file, complete or not at all (see devkit/file_output.h);
// false, with the cause in `error` when given, if it cannot be written.
bool writePng(const std::string& path, const Picture& picture, std::string* error = nullptr);

// For tools that render the show: the shader build checks and the GL debug
// callback, on in every build type (the release show makes neither check).
// Call once the display is open.
void watchGlErrors();
// False, with one line to stderr naming them, when a program failed to build
// or GL reported an error since watchGlErrors(): the pictures may be wrong.
bool noGlTroubleSeen(const char* tool);

struct PictureStats {
  double mean[3];
  double deviation;  // of the luminance
  double blackShare;  // pixels with every channel below 3/255
};
PictureStats measure(const Picture& picture);
