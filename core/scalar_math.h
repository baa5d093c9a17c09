// Scalar functions shared by the camera, the tracks, the meshes and the
// render passes. Single precision in storage; they agree with the standard
// functions of the same meaning on their ordinary domains.
#pragma once
#include <cmath>
#include <cstdint>

// Sine and cosine go through double precision and round once to f32: the
// C libraries' single-precision versions differ in the last bit between
// Linux and Windows, the rounded double results agree.
inline float sine(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
inline float cosine(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
inline float squareRoot(float x) { return std::sqrt(x); }
inline float absolute(float x) { return std::fabs(x); }
inline float floorOf(float x) { return std::floor(x); }
inline float exponential(float x) { return std::exp2(x * 1.4426950408889634f); }
inline float logarithm(float x) { return 0.6931471805599453f * std::log2(x); }
// Defined for x > 0 only.
inline float power(float x, float y) { return std::exp2(y * std::log2(x)); }
inline float scaleByPowerOfTwo(float x, int32_t n) { return x * power(2.0f, static_cast<float>(n)); }
// b if a < b, else a: a not-a-number first argument comes back unchanged.
inline float maximum(float a, float b) { return a < b ? b : a; }
