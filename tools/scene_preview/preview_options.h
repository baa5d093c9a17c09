// Command line of the scene preview tool: which program, when, how big, and
// which uniforms to override.
#pragma once

#include <string>
#include <vector>

struct UniformOverride {
  int location = 0;
  std::vector<float> values;  // 1 to 4 components
};

struct PreviewOptions {
  int program = 25;
  float time = 0.0f;
  int width = 640;
  int height = 360;
  int frames = 1;          // jittered frames averaged into the picture
  int firstFrame = 0;
  float exposure = 1.0f;
  bool reflections = true;
  std::string environment = "dark";  // dark, black or grey
  std::string output = "preview.png";
  std::string dumpSource;            // write the composed fragment text here
  std::string shaderDir;             // where the GLSL files are, if not the tree's
  std::vector<UniformOverride> overrides;
  std::vector<int> probes;           // pixel x, y pairs whose pass outputs are printed
};

// Parses argv; on a bad argument prints usage to stderr and returns false.
bool parsePreviewOptions(int argc, char** argv, PreviewOptions& options);
