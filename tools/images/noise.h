// Deterministic integer hashing and tileable value noise. Everything is
// computed from integers and plain float arithmetic, so the pictures do not
// depend on a library's random number generator.
#pragma once

#include <cstdint>

namespace images {

uint32_t hash3(int32_t x, int32_t y, uint32_t seed);
// Uniform in [0, 1).
float hash01(int32_t x, int32_t y, uint32_t seed);

// Value noise in [0, 1] on a lattice of `cell` pixels that repeats every
// periodX by periodY lattice cells (0 = no repetition on that axis).
float valueNoise(float x, float y, float cell, int periodX, int periodY, uint32_t seed);

// Sum of `octaves` value noises, each at half the cell size and half the
// amplitude of the one before; normalized to [0, 1]. The periods double with
// each octave, so the result tiles wherever the first octave tiles.
float fbm(float x, float y, float cell, int periodX, int periodY, int octaves, uint32_t seed);

}  // namespace images
