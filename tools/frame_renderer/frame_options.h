// Command line of the frame renderer: picture size, which beats (stills, or
// every frame of a range), frame rate, settling frames, output folder,
// diagnostic view and the folder holding music.ogg and meshes.dat.
#pragma once
#include <string>
#include <vector>

struct FrameOptions {
  int width = 1280;
  int height = 720;
  std::vector<float> beats;  // stills
  bool range = false;        // every frame from rangeStart to rangeEnd
  float rangeStart = 0.0f;
  float rangeEnd = 0.0f;
  float fps = 60.0f;
  int settle = 30;  // frames rendered before each still at the frame rate
  std::string outputDir = ".";
  float view = 0.0f;  // diagnostic view selector (parameter slot 107); 0 the picture
  std::string dataDir;
  bool profile = false;  // GPU time per node of both graphs
  int loadingStep = 0;   // write the loading screen's frame of this step (1-based)
  bool help = false;     // --help: the usage was printed, nothing to do
  // The environment map cache folder (default the build's); empty: always
  // capture (--no-cache).
  std::string cacheDir;
  // The show's six warm-up renders per scene (--warm-up). Off by default:
  // every still and range starts afresh (forgetFrameHistory), so they change
  // only a range from beat 0, which then plays the show's first frames.
  bool warmUp = false;
};

// Parses argv; prints usage to stderr and returns false on a bad argument.
// --help prints the usage on stdout and sets `help`.
bool parseFrameOptions(int argc, char** argv, FrameOptions& options);
