// Loading the mesh file "meshes.dat" from the working directory into the
// engine context's `meshes`, with each node's GL objects. Runs inside the
// project reader, after the parameters exist (joints resolve their ids
// against them) and with a current GL context.
#pragma once
#include <cstddef>
#include <cstdint>

struct MeshFileReport;

// A missing file loads nothing; a damaged or truncated one loads what is
// complete (see mesh/mesh_reader.h). Either way the show goes on after a
// one-line warning, since what it draws is not what it was made with. The
// file is closed and its bytes freed.
void loadMeshes();

// The warning for a file that did not load whole: the cause (cut short,
// damaged, a number that is not finite) and how many triangles are drawn
// ("none of it" when nothing is).
void describeMeshDamage(const MeshFileReport& report, int64_t drawnTriangles, char* line, size_t size);
