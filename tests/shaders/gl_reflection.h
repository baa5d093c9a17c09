// Reflecting a linked GL program through the program interface queries
// (GL 4.3): its active uniforms with location, type, array size and, for
// samplers and images, their units; its fragment outputs and vertex inputs.
// The queries are loaded here for the tests only; the engine never needs
// them.
#pragma once
#include <string>
#include <vector>

#include "gl/gl_entry_table.h"

struct ReflectedVariable {
  std::string name;
  GLenum type = 0;
  int location = -1;
  int arraySize = 1;
  std::vector<int> units;  // samplers and images: the unit of each element
};

struct ReflectedProgram {
  std::vector<ReflectedVariable> uniforms;  // no block members, no gl_ names
  std::vector<ReflectedVariable> outputs;
  std::vector<ReflectedVariable> inputs;    // vertex attributes, no gl_ names
};

ReflectedProgram reflectProgram(GLuint program);

bool isSamplerType(GLenum type);
bool isImageType(GLenum type);
// GLSL name of a GL type enum ("vec3", "sampler2D", ...), or "0x...".
std::string glTypeName(GLenum type);

// The linked program's initial value at a location, as floats (ints are
// converted); `count` components.
std::vector<float> uniformValue(GLuint program, int location, GLenum type, int count);

// Names of the shader objects attached to a program.
std::vector<GLuint> attachedShaders(GLuint program);
std::string shaderSource(GLuint shader);
