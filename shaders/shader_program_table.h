// ShaderProgramTable: the 28 GLSL programs of the show, known by the
// identifiers of shaders/program_ids.h (generated). Holds the build recipe (stage types and source texts, laid end to
// end in program order) and the GL program names that the build fills in.
// The process-wide table is `shaderPrograms`.
#pragma once
#include <cstddef>
#include <cstdint>

// generated: PROGRAM_*, SHADER_PROGRAM_COUNT, SHADER_STAGE_COUNT
#include "shaders/program_ids.h"

struct ShaderStage {
  uint32_t type;       // GL_VERTEX_SHADER, GL_GEOMETRY_SHADER or GL_FRAGMENT_SHADER
  const char* source;  // zero-terminated text; shared stages share the pointer
};

class ShaderProgramTable {
 public:
  static const int32_t stageCounts[SHADER_PROGRAM_COUNT];
  static const ShaderStage stages[SHADER_STAGE_COUNT];

  // 0 until built.
  uint32_t programNames[SHADER_PROGRAM_COUNT] = {};

  // Builds every program in order, one loading step each, and records
  // each program's active uniform locations in EngineContext. Returns the
  // stage cursor at the end (SHADER_STAGE_COUNT). The last one stays current.
  int32_t buildAll();
  // Builds one program from stages[cursor] on and advances cursor past its
  // stages. The program is left current.
  void build(int32_t index, int32_t& cursor);
  // Index in `stages` of the program's first stage.
  static int32_t firstStage(int32_t index);
  // Builds the program again from `sources`, one text per stage in the
  // order of `stages`, checking every compile and the link. On success the
  // new program replaces the old one (deleted) and its uniform locations are
  // recorded again; on failure the old one stays and `log` holds the
  // driver's messages (each stage's prefixed with "stage N:").
  bool rebuild(int32_t index, const char* const* sources, char* log, size_t logSize);
  // glUseProgram of the program; it stays current after the caller is done.
  void use(int32_t index) const;
  uint32_t programName(int32_t index) const { return programNames[index]; }
};

extern ShaderProgramTable shaderPrograms;
