// Rendering one frame at a beat and reading back the screen picture.
#include "devkit/frame_capture.h"

#include <cmath>
#include <cstdio>

#include "core/demo_globals.h"
#include "app/main_loop.h"
#include "gl/gl_entry_table.h"
#include "audio/music_player.h"
#include "seam/window.h"
#include "shaders/shader_build_checks.h"
#include "devkit/file_output.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#pragma GCC diagnostic pop

// Both height globals get the same value, and the clock starts from sample 0 until renderFrameAt
// moves it.
void prepareManualShow(int width, int height) {
  screenWidth = width;
  screenHeight = height;
  displayHeight = height;
  musicPlayer.setManualClockSamples(0);
}

// Rounds up, so the clock never lands before the beat. With 1000.5 samples to a beat, beat 3 is
// 3001.5 and gives 3002. The product is taken in double because a float runs out of whole-sample
// precision late in a long piece.
uint32_t samplesForBeat(float beat) {
  // Negative beats stop here too, since converting a negative double to an unsigned integer is
  // undefined.
  if (beat <= 0.0f) return 0;
  return static_cast<uint32_t>(std::ceil(static_cast<double>(beat) * static_cast<double>(SAMPLES_PER_BEAT)));
}

void renderFrameAt(float beat) {
  // The show's own frame step; the swap is left to the caller so that the
  // picture can be read back first.
  musicPlayer.setManualClockSamples(samplesForBeat(beat));
  stepShowFrame();
}

void presentFrame() { platformSwapBuffers(); }

// Must run between renderFrameAt and presentFrame, because a swap leaves the back buffer's
// contents undefined. Framebuffer 0 stays bound for reading afterwards.
Picture readScreen(int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  // Keeps rows unpadded whatever alignment was set before: at 8, a 3 pixel row of 12 bytes would
  // take 16 and shift the rows after it.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  picture.rgba.resize(bottomUp.size());
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    // GL delivers the bottom row first. At height 720, output row 0 comes from source row 719.
    const uint8_t* from = bottomUp.data() + static_cast<size_t>(height - 1 - y) * row;
    std::copy(from, from + row, picture.rgba.data() + static_cast<size_t>(y) * row);
  }
  return picture;
}

namespace {
// The encoder may hand over its output in several pieces, so each is appended; `context` is the
// string that writePng passes in.
void appendPngBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::string*>(context);
  out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}
}  // namespace

bool writePng(const std::string& path, const Picture& picture, std::string* error) {
  // Encoded in memory first: the library's own file output ignores the
  // results of its writes, so a full disk would pass for a written picture.
  std::string png;
  std::string why;
  bool ok = stbi_write_png_to_func(appendPngBytes, &png, picture.width, picture.height, 4, picture.rgba.data(),
                                   picture.width * 4) != 0;
  if (!ok) why = "cannot encode " + path;
  // Runs only after a successful encode, so a failed one leaves an older file alone and keeps its
  // own message in `why`.
  ok = ok && writeFileReplacing(path, png, why);
  if (!ok && error) *error = why;
  return ok;
}

void watchGlErrors() {
  shaderBuildChecks = true;
  installGlDebugOutput();
}

// The counters are read but not reset, so a second call reports the same trouble again.
bool noGlTroubleSeen(const char* tool) {
  if (glDebugErrors == 0 && shaderBuildFailures == 0) return true;
  std::fprintf(stderr, "%s: %d GL errors and %d failed shader builds (printed above); the pictures may be wrong\n",
               tool, static_cast<int>(glDebugErrors), static_cast<int>(shaderBuildFailures));
  return false;
}

PictureStats measure(const Picture& picture) {
  PictureStats s{};
  const size_t n = static_cast<size_t>(picture.width) * picture.height;
  double sumLuma = 0.0, sumLuma2 = 0.0;
  size_t black = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = &picture.rgba[i * 4];
    for (int c = 0; c < 3; ++c) s.mean[c] += p[c];
    // Rec. 709 weights, which add up to 1, so the result stays in 0 to 255. They are applied to
    // the stored bytes as they are, with no conversion to linear light.
    double luma = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
    sumLuma += luma;
    sumLuma2 += luma * luma;
    if (p[0] < 3 && p[1] < 3 && p[2] < 3) ++black;
  }
  for (double& m : s.mean) m /= static_cast<double>(n);
  double meanLuma = sumLuma / static_cast<double>(n);
  // Mean of the squares minus square of the mean. Lumas 0 and 100 give 5000 - 2500 = 2500, so a
  // deviation of 50. For a flat picture rounding can push the difference just below 0, and the max
  // keeps the root from becoming NaN.
  s.deviation = std::sqrt(std::max(0.0, sumLuma2 / static_cast<double>(n) - meanLuma * meanLuma));
  s.blackShare = static_cast<double>(black) / static_cast<double>(n);
  return s;
}
