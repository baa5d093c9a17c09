// Loading the mesh file "meshes.dat" from the working directory into the
// engine context's `meshes`, with each node's GL objects. Runs inside the
// project reader, after the parameters exist (joints resolve their ids
// against them) and with a current GL context.
#pragma once

// A missing file loads nothing; a damaged or truncated one loads what is
// complete (see mesh/mesh_reader.h). Either way the show goes on after a
// one-line warning, since what it draws is not what it was made with. The
// file is closed and its bytes freed.
void loadMeshes();
