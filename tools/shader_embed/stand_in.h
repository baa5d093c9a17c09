// Stand-in stage texts, built from a program's interface entry while the
// program's own text does not exist yet: they declare the interface and
// draw something harmless (a full-screen pass copies unit 0 when it can,
// everything else writes zero), so every program links and runs.
#pragma once
#include <string>

#include "tools/shader_embed/interface_table.h"

std::string standInFragment(const ProgramInterface& program);
std::string standInVertex(const ProgramInterface& program);
// `trianglesIn`: the program draws triangles (else points, which the
// stand-in drops).
std::string standInGeometry(const ProgramInterface& program, bool trianglesIn);
