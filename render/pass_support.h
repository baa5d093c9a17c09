// What the render passes take from other subsystems: the program table and
// its reflected uniforms and parameter bindings, the timeline's frame step
// and the camera's projection. One seam, so the node kinds name nothing of
// those modules directly.
#pragma once
#include <cstdint>

void usePassProgram(int32_t program);
bool passProgramHasUniform(int32_t program, int32_t location);
// The program must be current.
void applyPassParamBindings(int32_t program);
// Beats since the previous frame (at least 0.0001).
float passFrameDelta();
// Column-major perspective projection for the current field of view.
void passProjectionMatrix(float matrix[16]);
// Until the program table exists: the GL name behind a program index.
void setPassProgramName(int32_t program, uint32_t name);
