// Writing the blocks as C++ sources of const arrays, compiled into the show.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/project_compiler/project_model.h"

namespace project {

// projectWords/projectWordCount and projectFloats/projectFloatCount.
std::string projectSource(const Blocks& blocks);
// projectImageTable/projectImageTableCount and projectImageBlob/projectImageBlobSize.
std::string imageSource(const std::vector<uint32_t>& table, const std::vector<uint8_t>& blob);

}  // namespace project
