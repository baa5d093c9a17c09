// The opening that every program building the craft from the repository's
// files shares: the parameter list and the hull atlas read, then the craft
// built from them.
#pragma once
#include <string>

#include "tools/mesh_tool/craft.h"

// False with `error` (naming the file and line, or the missing names) when a
// source cannot be read or lacks what the craft needs.
bool buildCraftFromFiles(const std::string& paramsPath, const std::string& atlasPath, CraftSources& sources,
                         MeshRecord& craft, std::string& error);
