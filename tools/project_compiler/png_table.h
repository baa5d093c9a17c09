// The image table and blob: the PNG files end to end, each checked to be a
// PNG and of the same size as the first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace project {

struct ImageBlock {
  std::vector<uint32_t> table;  // image count, then one byte size per image
  std::vector<uint8_t> blob;
  int width = 0, height = 0;
};

// Adds one image array made of `files` (read whole) to `block`. On a
// mistake returns false with a message naming the file.
bool addImageArray(const std::vector<std::string>& names, const std::vector<std::vector<uint8_t>>& files,
                   ImageBlock& block, std::string& error);

}  // namespace project
