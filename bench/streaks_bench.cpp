// streaks_bench: the streaks pass (program 22) alone at a quarter of
// 1280x720, as the post graph runs it, for the text in data/shaders and for
// another text of the same program (--other DIR, a folder holding
// streaks.frag.glsl and fullscreen_a.vert.glsl, such as an older revision),
// drawn in turns so that the load of other processes falls on both alike.
// Inputs: a 1280x720 frame and blur pyramid with mip chains, a dim gradient
// with bright highlights and a few texels that are not numbers. Prints the
// fastest and the median GPU time of each text and how far their pictures
// are apart (in floats and in 8-bit steps of x / (1 + x)).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "devkit/gl_fixture.h"
#include "devkit/gl_program.h"
#include "render/pass_conventions.h"

namespace {
constexpr int kInputWidth = 1280, kInputHeight = 720;
constexpr int kWidth = kInputWidth / 4, kHeight = kInputHeight / 4;

GLuint makeInput(float gain, bool withNan) {
  std::vector<float> pixels(static_cast<size_t>(kInputWidth) * kInputHeight * 4);
  for (int y = 0; y < kInputHeight; ++y)
    for (int x = 0; x < kInputWidth; ++x) {
      float* p = &pixels[(static_cast<size_t>(y) * kInputWidth + x) * 4];
      const bool highlight = (x % 97 < 4) && (y % 61 < 4);
      p[0] = gain * (highlight ? 30.0f : 0.05f + 0.3f * x / kInputWidth);
      p[1] = gain * (highlight ? 20.0f : 0.04f + 0.2f * y / kInputHeight);
      p[2] = gain * (highlight ? 10.0f : 0.1f);
      p[3] = 1.0f;
      if (withNan && x == 640 && y % 180 == 7) p[0] = std::nanf("");
    }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kInputWidth, kInputHeight, 0, GL_RGBA, GL_FLOAT, pixels.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

struct Timings {
  std::vector<double> ms;
  double fastest() const { return *std::min_element(ms.begin(), ms.end()); }
  double median() const {
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
  }
};

// One draw of `program` into the target; its GPU time.
double draw(GLuint program, GLuint query) {
  glUseProgram(program);
  glUniform2f(1000, 1.0f / kWidth, 1.0f / kHeight);
  glFinish();
  glBeginQuery(GL_TIME_ELAPSED, query);
  drawFullscreenTriangle();
  glEndQuery(GL_TIME_ELAPSED);
  GLuint64 ns = 0;
  glGetQueryObjectui64v(query, GL_QUERY_RESULT, &ns);
  return static_cast<double>(ns) * 1e-6;
}

std::vector<float> readTarget() {
  std::vector<float> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_FLOAT, pixels.data());
  return pixels;
}

int toneMapped(float x) { return static_cast<int>(255.0f * (std::isfinite(x) && x > 0 ? x / (1 + x) : 0.0f) + 0.5f); }
}  // namespace

int main(int argc, char** argv) {
  std::string other;
  int rounds = 15;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--other") && i + 1 < argc) {
      other = argv[++i];
    } else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: streaks_bench [--other DIR] [--rounds N]\n");
      return 2;
    }
  }
  openHeadlessContext();
  std::string error;
  const std::vector<GlStageFile> stages = {{GL_VERTEX_SHADER, "fullscreen_a.vert.glsl"},
                                           {GL_FRAGMENT_SHADER, "streaks.frag.glsl"}};
  GLuint programs[2] = {buildGlProgramFromFiles(SHADER_DIR, stages, &error), 0};
  if (!programs[0]) {
    std::fprintf(stderr, "streaks_bench: %s\n", error.c_str());
    return 1;
  }
  if (!other.empty() && !(programs[1] = buildGlProgramFromFiles(other, stages, &error))) {
    std::fprintf(stderr, "streaks_bench: %s\n", error.c_str());
    return 1;
  }
  const int texts = programs[1] ? 2 : 1;

  GLuint frame = makeInput(1.0f, true), pyramid = makeInput(0.5f, false);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, frame);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, pyramid);
  glActiveTexture(GL_TEXTURE0);
  GLuint target = 0, framebuffer = 0, query = 0;
  glGenTextures(1, &target);
  glBindTexture(GL_TEXTURE_2D, target);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kWidth, kHeight, 0, GL_RGBA, GL_FLOAT, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  glViewport(0, 0, kWidth, kHeight);
  glDisable(GL_DEPTH_TEST);
  glGenQueries(1, &query);

  std::vector<float> pictures[2];
  for (int t = 0; t < texts; ++t) {
    draw(programs[t], query);  // the driver compiles the text on its first draw
    pictures[t] = readTarget();
  }
  Timings timings[2];
  for (int r = 0; r < rounds; ++r)
    for (int t = 0; t < texts; ++t) timings[t].ms.push_back(draw(programs[t], query));

  std::printf("streaks at %dx%d over %d rounds, GPU ms: this text fastest %.2f median %.2f", kWidth, kHeight, rounds,
              timings[0].fastest(), timings[0].median());
  if (texts == 2) {
    std::printf("; the other fastest %.2f median %.2f (ratio of medians %.2f)\n", timings[1].fastest(),
                timings[1].median(), timings[0].median() / timings[1].median());
    float worst = 0.0f;
    int steps = 0;
    size_t differing = 0;
    for (size_t i = 0; i < pictures[0].size(); ++i) {
      const float a = pictures[0][i], b = pictures[1][i];
      if (std::memcmp(&a, &b, sizeof a) != 0) ++differing;
      if (std::isfinite(a) && std::isfinite(b)) worst = std::max(worst, std::fabs(a - b) / std::max(1.0f, std::fabs(b)));
      steps = std::max(steps, std::abs(toneMapped(a) - toneMapped(b)));
    }
    std::printf("pictures: %zu of %zu floats differ, largest relative difference %.2g, largest 8-bit step %d/255\n",
                differing, pictures[0].size(), static_cast<double>(worst), steps);
  } else {
    std::printf("\n");
  }
  return 0;
}
