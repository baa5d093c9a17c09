// Conventions every node kind shares: the fullscreen triangle, inputs on
// texture units 0 … n − 1, the context's two image textures on image units 0
// and 1, and engine uniforms set only where the current program has them.
#pragma once
#include <cstdint>

#include "core/dyn_array.h"

// Size of a pass at `size` / `scale`, to the nearest integer.
int32_t scaledSize(int32_t size, float scale);

void drawFullscreenTriangle();
void bindInputs(const DynArray<uint32_t>& inputs);
// Binds texture 0 on units 0 … count − 1.
void unbindUnits(int32_t count);
void bindTextureToUnit(int32_t unit, uint32_t texture);
// scratchImage on image unit 0, tileCounterImage on image unit 1.
void bindContextImages();

// Engine uniforms of the current program `program`; each does nothing when
// the program has no active uniform at `location`.
void setUniform1f(int32_t program, int32_t location, float value);
void setUniform1i(int32_t program, int32_t location, int32_t value);
void setUniform2f(int32_t program, int32_t location, float x, float y);
void setUniform3fv(int32_t program, int32_t location, const float* values);
void setUniformMatrix4(int32_t program, int32_t location, const float* matrix);

// Texel size of a surface, each divisor replaced by 1 below 0.00001.
void setScreenTexelSize(int32_t program, int32_t location);
// Locations 11, 12, 13: the previous frame's camera position, view
// direction and up vector (previousValues slots 20, 23, 26).
void setPreviousCamera(int32_t program);
