// The image tool: writes image0.png .. image7.png of the show into a folder.
//   images <data/images folder> <output folder>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "tools/images/layers.h"
#include "tools/images/png_io.h"
#include "tools/option_checks.h"

// Checks the arguments and the output folder, generates all layers in memory, then encodes and
// writes them one at a time in index order. It returns 2 for wrong usage, 1 for a failure and 0
// for success. Generation ends before the first write, but encoding does not: a failure at image 3
// leaves images 0 to 2 already written.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: images <data/images folder> <output folder>\n");
    return 2;
  }
  std::string why;
  if (!folderIsWritable(argv[2], why)) {  // before the layers are made
    std::fprintf(stderr, "images: %s\n", why.c_str());
    return 1;
  }
  try {
    auto start = std::chrono::steady_clock::now();
    images::LayerSet layers = images::generateLayers(argv[1]);
    size_t total = 0;
    for (int i = 0; i < images::kLayerCount; ++i) {
      std::vector<uint8_t> png = images::encodePng(layers[size_t(i)]);
      images::writeFile(std::string(argv[2]) + "/image" + std::to_string(i) + ".png", png);
      total += png.size();
    }
    // The time covers generation, encoding and writing, but not the folder check.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("images: %d layers, %zu bytes, %.2f s\n", images::kLayerCount, total, seconds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "images: %s\n", e.what());
    return 1;
  }
  return 0;
}
