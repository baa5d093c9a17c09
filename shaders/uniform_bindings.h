// Uniform reflection and parameter bindings. Uniforms are addressed by
// explicit location only: each program's active locations are recorded once
// after linking, engine-set uniforms are set only where the program has the
// location active, and the binding table feeds parameter slots to
// locations before each draw.
#pragma once
#include <cstdint>

// Rebuilds the program's list in EngineContext::uniformLocations from the
// linked program's active uniforms (an array counts once, by its first
// element's location), in the order GL reports them.
void recordUniforms(int32_t program);

// Whether the location is in the program's list; false for a program that
// has no list. A linear search.
bool hasUniform(int32_t program, int32_t location);

// If hasUniform: makes the program current and sets the float.
void setFloatIfPresent(int32_t program, int32_t location, float value);

// If hasUniform: makes the program current and sets `count` vec2 or vec3
// values. The program-level halves of RenderGraph::setNodeUniform2fv and
// setNodeUniform3fv (setNodeUniform1f is setFloatIfPresent).
void setVec2IfPresent(int32_t program, int32_t location, int32_t count, const float* values);
void setVec3IfPresent(int32_t program, int32_t location, int32_t count, const float* values);

// Uploads the program's parameter bindings from ParamTable values, one
// glUniform{1,2,3,4}fv per binding in table order. The caller has made the
// program current; locations are not checked against the program.
void applyParamBindings(int32_t program);
