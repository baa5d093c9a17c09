// PNG encoding of the layers through stb_image_write with a fixed
// compression level, so the same pixels always give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/images/image.h"

namespace images {

constexpr int kPngCompressionLevel = 9;

std::vector<uint8_t> encodePng(const Image& img);
// Throws std::runtime_error naming the path when the file cannot be written.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace images
