// Swapping a recompiled project into the running show at the same beat:
// the clips (ranges, modes, tracks and keys) and the parameters' initial
// values are replaced; the scenes, their render graphs, the mesh and the
// images stay. A project whose scenes (count, kinds, links) or parameters
// (count, component counts) differ from the running one cannot be swapped
// in: that needs a restart, and the running version stays.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The word and float streams as the project compiler encodes them. False,
// with a message, when they cannot be swapped in (nothing is changed then).
bool swapProjectAnimation(const uint16_t* words, size_t wordCount, const float* floats, size_t floatCount,
                          std::string& error);
