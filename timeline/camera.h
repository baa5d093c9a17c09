// The camera: four parameters of the table (position slots 20..22, view
// direction 23..25, up vector 26..28, vertical field of view 29), either
// keyed directly or computed every frame by the rig from parameters 1..11;
// the perspective projection that goes with it; and the smooth noise that
// the geometry scene's camera shake samples.
// The slots are the generated SLOT_* names of params.txt; the fixed ones
// are checked in timeline/fixed_slots.h.
#pragma once
#include <cstdint>

#include "timeline/fixed_slots.h"

// When the rig switch (slot 1) is above 0, rewrites slots 20..29 of `values`
// from the rig slots 1..15; otherwise leaves them as the clips wrote them.
void placeCamera(float* values);
// The same on the engine context's table.
void placeCamera();

// Column-major perspective projection (as gluPerspective builds it) for the
// vertical field of view `fovDegrees`, aspect screenWidth / screenHeight,
// near 0.01 and far 10000.
void perspectiveMatrix(float fovDegrees, float out[16]);
// The projection for the current field of view (slot 29).
void projectionMatrix(float out[16]);

// Hash of an integer lattice point, in (-1, 1].
float latticeHash(int32_t x, int32_t y);
// (1 - w) a + w b with the cosine weight w = (1 - cos(pi t)) / 2.
float cosineInterp(float a, float b, float t);
// Value noise: cosine-interpolated lattice hashes.
float valueNoise2(float x, float y);
// Three octaves of value noise along rows of the lattice.
float shakeNoise(float x);
