// PNG signature, IHDR size and closing IEND checks; the pixels are decoded
// only by the engine.
#include "tools/project_compiler/png_table.h"

namespace project {
namespace {
const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// The last chunk of every PNG: empty, type IEND, and its CRC.
const uint8_t kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};

uint32_t bigEndian(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | uint32_t(b[at + 3]);
}
}  // namespace

bool addImageArray(const std::vector<std::string>& names, const std::vector<std::vector<uint8_t>>& files,
                   ImageBlock& block, std::string& error) {
  block.table.push_back(static_cast<uint32_t>(files.size()));
  for (size_t i = 0; i < files.size(); ++i) {
    const std::vector<uint8_t>& png = files[i];
    bool isPng = png.size() >= 33;
    for (size_t j = 0; isPng && j < 8; ++j) isPng = png[j] == kSignature[j];
    if (!isPng || png[12] != 'I' || png[13] != 'H' || png[14] != 'D' || png[15] != 'R') {
      error = names[i] + ": not a PNG file";
      return false;
    }
    // A file cut short (an interrupted or full-disk write) would pass the
    // header checks and only fail when the show decodes it.
    bool ended = png.size() >= 33 + sizeof kEnd;
    for (size_t j = 0; ended && j < sizeof kEnd; ++j) ended = png[png.size() - sizeof kEnd + j] == kEnd[j];
    if (!ended) {
      error = names[i] + ": the PNG file is cut short (no IEND chunk at its end)";
      return false;
    }
    const int width = static_cast<int>(bigEndian(png, 16)), height = static_cast<int>(bigEndian(png, 20));
    if (i == 0) {
      block.width = width;
      block.height = height;
    } else if (width != block.width || height != block.height) {
      error = names[i] + ": " + std::to_string(width) + "x" + std::to_string(height) +
              ", but the images of one array share the size of the first, " + std::to_string(block.width) + "x" +
              std::to_string(block.height);
      return false;
    }
    block.table.push_back(static_cast<uint32_t>(png.size()));
    block.blob.insert(block.blob.end(), png.begin(), png.end());
  }
  return true;
}

}  // namespace project
