// Listing and decoding frame PNGs with stb_image (frame_folder.h).
#include "tools/show_metrics/frame_folder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>
#pragma GCC diagnostic pop

// Lists a folder's frames in beat order and decodes single frames to packed RGB. A regular file
// whose name beatFromFrameName rejects is counted in ignored and is not an error.
bool listFrames(const std::string& folder, const RangeTiming& timing, std::vector<FrameFile>& files, int& ignored,
                std::string& error) {
  files.clear();
  ignored = 0;
  // With an error code, a folder that cannot be opened is reported through error instead of an
  // exception.
  std::error_code code;
  std::filesystem::directory_iterator it(folder, code);
  if (code) {
    error = "cannot read folder " + folder;
    return false;
  }
  for (const auto& entry : it) {
    if (!entry.is_regular_file()) continue;
    FrameFile f;
    f.name = entry.path().filename().string();
    if (beatFromFrameName(f.name, timing, f.beat)) {
      files.push_back(f);
    } else {
      ++ignored;
    }
  }
  // Directory iteration has no specified order.
  std::sort(files.begin(), files.end(), [](const FrameFile& a, const FrameFile& b) { return a.beat < b.beat; });
  return true;
}

bool loadFrame(const std::string& path, Frame& frame, std::string& error) {
  int width = 0, height = 0, channels = 0;
  // The final 3 asks for RGB output whatever the file holds; channels receives the file's own
  // count.
  unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
  if (!pixels) {
    error = "cannot decode " + path + ": " + stbi_failure_reason();
    return false;
  }
  frame.width = width;
  frame.height = height;
  // The cast comes first so that the product is computed in size_t, not int. The pixels are copied
  // before stb's buffer is freed.
  frame.rgb.assign(pixels, pixels + static_cast<size_t>(width) * height * 3);
  stbi_image_free(pixels);
  return true;
}
