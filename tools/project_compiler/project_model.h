// The project as the compiler understands it: parameters, scenes with their
// links, clips with their tracks and keys. Built by the source parser,
// checked, then encoded into the four blocks the engine reads.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace project {

struct Param {
  int index = 0;
  int firstSlot = 0;
  std::string name;
  std::vector<float> initialValues;  // one per component
};

struct Key {
  float time = 0.0f;  // beats from the clip's start
  int flags = 0;      // Hermite tangent flags, 0..3
  bool flagsWritten = false;
  int line = 0;  // where the key is written (in its clip's file)
  // Keys made by 'every': the time its repetition starts. The last
  // repetition may run past the clip's end (repeat up to the end); one that
  // starts past it cannot be meant.
  bool repeated = false;
  float repetitionStart = 0.0f;
  std::vector<float> values;
};

struct Track {
  std::string paramName;
  int param = -1;
  int line = 0;
  std::vector<Key> keys;
};

struct Clip {
  std::string name;
  std::string file;
  int line = 0;
  float start = 0.0f;
  float end = 1.0f;
  int blendMode = 0;
  int interpolation = 1;
  std::vector<Track> tracks;
};

struct Link {
  int key;
  int value;
};

struct Scene {
  int kind = 0;  // 0 geometry, 1 end
  std::string name;
  float start = 0.0f;
  float end = 1.0f;
  std::vector<Link> links;
};

struct Project {
  std::vector<Param> params;
  std::vector<Scene> scenes;
  std::vector<Clip> clips;  // free-standing clips, after the scenes' own
  int imageArrayCount = 1;

  int findParam(const std::string& name) const;
};

// The four blocks, little-endian in memory on every target we build for.
struct Blocks {
  std::vector<uint16_t> words;
  std::vector<float> floats;
};

}  // namespace project
