// The craft: mesh 0 of meshes.dat, assembled from its parts as a node tree
// with one skeleton of eight joints, every slot and joint parameter named
// after the project's parameter list.
#pragma once
#include <string>

#include "tools/mesh_tool/craft_sources.h"
#include "tools/mesh_tool/mesh_file_writer.h"

// False, with the missing names, when the sources lack a parameter or an
// atlas region the craft needs.
bool buildCraft(CraftSources& sources, MeshRecord& craft, std::string& error);
