// Reading the program interface table (data/shaders/interfaces.txt): per
// program its vertex variant, declared uniforms (type, default, whether a
// real text must or must not read it), samplers, images, fragment outputs
// and vertex inputs. The embed tool names the programs and the shared
// locations from it; the shader tests compare every linked program against it.
#pragma once
#include <string>
#include <vector>

#include "tools/shader_embed/binding_rows.h"

enum class UseRule { Either, Read, Unread };

struct UniformEntry {
  int location = 0;
  std::string type;     // GLSL element type; "?" lets the text choose
  int arraySize = 0;    // 0: not an array
  bool hasDefault = false;
  bool identity = false;            // default is the identity matrix
  std::vector<float> defaultValue;  // components, when hasDefault
  UseRule use = UseRule::Either;
  bool fromBinding = false;         // implied by a binding, not written out
  std::string name;                 // "as <name>": the engine sets it as LOCATION_<NAME>
  int line = 0;                     // in interfaces.txt
};

struct SamplerEntry {
  int unit = 0;
  std::string type;   // sampler2D, samplerCube, sampler2DArray
  int arraySize = 0;  // an array covers units unit .. unit + arraySize - 1
  bool read = false;
};

struct ImageEntry {
  int unit = 0;
  std::string type;    // image2D, iimage2D
  std::string format;  // rgba16f, r32i, ...
};

struct InputEntry {
  int location = 0;
  std::string type;
};

struct ProgramInterface {
  int index = -1;
  std::string name;
  std::string vertex;  // "A", "B", "attribute" or "own"
  int line = 0;        // of its "program" line in interfaces.txt
  std::vector<UniformEntry> uniforms;
  bool bound = false;
  std::vector<int> boundExcept;
  std::vector<SamplerEntry> samplers;
  std::vector<ImageEntry> images;
  std::vector<int> outputs;
  std::vector<InputEntry> inputs;
};

// A uniform location that passes set on any program that declares it.
struct SharedLocation {
  int location;
  std::string name;
};

struct InterfaceTable {
  std::vector<SharedLocation> shared;      // in table order
  std::vector<ProgramInterface> programs;  // in program order
};

bool parseInterfaceTable(const std::string& text, InterfaceTable* table, std::string* error);

// A location the engine sets by name: the shared ones and those a uniform
// line names with "as <name>". One name stands for one location everywhere.
struct NamedLocation {
  std::string name;
  int location;
};
// Every name once, shared ones first, then in table order; false with
// `error` ("interfaces.txt:<line>: ...") when a name stands for two
// locations.
bool namedLocations(const InterfaceTable& table, std::vector<NamedLocation>* names, std::string* error);

// Adds the uniforms that the program's "bound" line implies (types by
// component count) and checks that explicit lines for bound locations have
// the type the binding gives. Call once per table after parsing.
bool resolveBoundUniforms(InterfaceTable* table, const BindingRows& rows, std::string* error);

// The number of float components of a GLSL type (float 1 ... mat4 16);
// 0 for a type this table does not know.
int componentsOfType(const std::string& type);

const UniformEntry* findUniform(const ProgramInterface& program, int location);
