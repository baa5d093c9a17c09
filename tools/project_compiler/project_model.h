// The project as the compiler understands it: parameters, scenes with their
// links, clips with their tracks and keys. Built by the source parser,
// checked, then encoded into the four blocks the engine reads. Where each
// item stands in its source (lines, and the bytes of the words an editor
// rewrites) is kept with it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/project_compiler/source_lines.h"

namespace project {

struct Param {
  int index = 0;
  int firstSlot = 0;
  std::string name;
  std::vector<float> initialValues;  // one per component
  int line = 0;                         // in the parameter list
  std::vector<SourceSpan> valueSpans;   // of each initial value there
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
  // "@time[/flags] values..." in the file's text; empty for a key made by
  // repeating an 'every' pattern (one text for many keys).
  SourceSpan span;
};

struct Track {
  std::string paramName;
  int param = -1;
  int line = 0;
  int lastLine = 0;        // the last line that holds its keys
  SourceSpan nameSpan;     // the parameter's name on its first line
  SourceSpan initialSpan;  // the word 'initial' of a track without keys
  std::vector<Key> keys;
};

struct Clip {
  std::string name;
  std::string file;
  int line = 0;
  int lastLine = 0;  // of its last track (its own line when it has none)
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
  std::string paramsFile;  // the parameter list's file name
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
