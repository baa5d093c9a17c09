// Checking the shader build: compile and link status with the driver's
// info log, and a KHR_debug message callback. The release show does none of
// it (its build makes only the calls a build needs); debug builds have it on
// by default, and tests and tools switch it on.
#pragma once
#include <cstdint>

// Read by ShaderProgramTable::build. Default: on unless NDEBUG.
extern bool shaderBuildChecks;
// Stages that failed to compile plus programs that failed to link, counted
// while the checks are on.
extern int32_t shaderBuildFailures;

// Print the stage's or program's info log to stderr when it failed.
void checkShaderCompiled(uint32_t shader, int32_t programIndex, int32_t stageIndex);
void checkProgramLinked(uint32_t program, int32_t programIndex);

// Installs a synchronous KHR_debug callback that prints GL errors and
// warnings to stderr (notifications muted), unless the context already has
// a callback (the test fixture installs its own).
void installGlDebugOutput();
// GL errors that callback has reported (it prints the first few).
extern int32_t glDebugErrors;
