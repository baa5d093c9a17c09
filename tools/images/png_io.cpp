// PNG encoding (stb_image_write from the system's libstb) and file output.
#include "tools/images/png_io.h"

#include <cstdio>
#include <stdexcept>

#include <stb_image_write.h>

#include "devkit/file_output.h"

namespace images {

namespace {
void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

std::vector<uint8_t> encodePng(const Image& img) {
  std::vector<uint8_t> rgba = toRgba8(img);
  std::vector<uint8_t> png;
  // The level is a process-wide setting of the library: set it on every call
  // so nothing else in the process can change what we produce.
  stbi_write_png_compression_level = kPngCompressionLevel;
  if (!stbi_write_png_to_func(appendBytes, &png, img.width, img.height, 4, rgba.data(),
                              img.width * 4)) {
    throw std::runtime_error("PNG encoding failed");
  }
  return png;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Whole or not at all: a truncated image would look up to date to the build.
  std::string error;
  if (!writeFileReplacing(path, bytes.data(), bytes.size(), error)) throw std::runtime_error(error);
}

}  // namespace images
