// The small value types of the mesh data: texture coordinates, weights,
// palette indices and the column-major 4x4 matrix. All are plain aggregates
// of 32-bit fields, copied bit for bit; a new one reads as zero.
#pragma once
#include <cstdint>

#include "core/vec3.h"

struct Vec2 {
  float x, y;
};

struct Vec4 {
  float x, y, z, w;
};

struct IVec4 {
  int32_t x, y, z, w;
};

// Column-major: element (row r, column c) is m[c * 4 + r]. Uploaded to GL
// untransposed.
struct Mat4 {
  float m[16];
};

// Marks a missing skeleton, parent joint or joint influence. 65536, not
// 65535: the vertex shader compares joint indices against it.
constexpr int32_t NoIndex = 65536;
