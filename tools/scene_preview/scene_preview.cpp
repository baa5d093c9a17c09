// scene_preview: renders one frame of raymarched scene program 25 (hall) or
// 26 (lattice) headless and writes it as a PNG, so the scenes can be looked at
// while the engine is being written. It composes the program's fragment text
// from data/shaders the way the build does, runs the coarse, G-buffer,
// reflection and final passes into float targets, and stands in for the rest
// of the scene graph: ambient occlusion is 1, the reflection resolve is a
// one-line weight, the environment map is a small procedural one. The picture
// is tone-mapped with the final composite's default curve. Not part of the
// show; the engine's own headless renderer replaces it.
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/scene_preview/preview_options.h"

namespace {

// Vertices 0, 1 and 2 land at (-1,-1), (3,-1) and (-1,3), one triangle large enough to cover the
// viewport after clipping. The positions come from gl_VertexID alone, so no vertex buffer is
// needed.
const char* const vertexSource = R"(#version 430
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Stand-in for the reflection pyramid and resolve: the half-resolution
// reflection blurred through its mip chain by the surface roughness, with a
// confidence from the roughness and the hit distance.
const char* const resolveSource = R"(#version 430
layout(binding = 0) uniform sampler2D reflection;
layout(binding = 1) uniform sampler2D gbuffer2;
layout(location = 1000) uniform vec2 texelSize;
layout(location = 0) out vec4 result;
void main() {
  vec2 uv = gl_FragCoord.xy * texelSize;
  float roughness = texture(gbuffer2, uv).a;
  vec4 r = textureLod(reflection, uv, clamp(roughness * 8.0, 0.0, 5.0));
  float confidence = smoothstep(0.9, 0.6, roughness) * smoothstep(800.0, 100.0, r.a) * step(0.0001, r.a);
  result = vec4(r.rgb, confidence);
}
)";

// Holds GL names only. Copying a Target shares the same textures, and nothing here deletes them.
// depth stays 0 when the target was made without a depth texture.
struct Target {
  GLuint framebuffer = 0;
  std::vector<GLuint> colours;
  GLuint depth = 0;
  int width = 0, height = 0;
};

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened ends the tool, so
// callers use the result unchecked.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::exit(1);
  }
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The log is printed even when compilation succeeds, so driver warnings are seen. A failed stage
// ends the tool, and what is only the label for the log.
GLuint compileStage(GLenum type, const std::string& source, const char* what) {
  GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0, logLength = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
  // The reported length counts the terminating null, so 1 means an empty log.
  if (logLength > 1) {
    std::vector<char> log(logLength);
    glGetShaderInfoLog(shader, logLength, nullptr, log.data());
    std::fprintf(stderr, "%s compile log:\n%s\n", what, log.data());
  }
  if (!ok) std::exit(1);
  return shader;
}

// Pairs the fragment text with the shared full-screen triangle. A failed link exits, so a returned
// name belongs to a linked program.
GLuint linkProgram(const std::string& fragment, const char* what) {
  GLuint program = glCreateProgram();
  glAttachShader(program, compileStage(GL_VERTEX_SHADER, vertexSource, "vertex"));
  glAttachShader(program, compileStage(GL_FRAGMENT_SHADER, fragment, what));
  glLinkProgram(program);
  GLint ok = 0, logLength = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
  if (logLength > 1) {
    std::vector<char> log(logLength);
    glGetProgramInfoLog(program, logLength, nullptr, log.data());
    std::fprintf(stderr, "%s link log:\n%s\n", what, log.data());
  }
  if (!ok) std::exit(1);
  return program;
}

// Allocates level 0 with undefined contents and leaves the texture bound on the active unit, which
// main relies on when it uploads the white texel.
GLuint makeTexture(int width, int height, GLenum internalFormat, GLenum format, GLenum type, bool linear) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, nullptr);
  // GL's default minifying filter expects mipmaps. With only level 0 allocated, the texture would
  // be incomplete unless the filter is set here.
  GLint filter = linear ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

// Colour attachments are 32-bit float, so passes can store distances, normals and light above 1
// without clamping. The new framebuffer is left bound.
Target makeTarget(int width, int height, int colourCount, bool depth) {
  Target t;
  t.width = width;
  t.height = height;
  glGenFramebuffers(1, &t.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  std::vector<GLenum> buffers;
  for (int i = 0; i < colourCount; ++i) {
    GLuint tex = makeTexture(width, height, GL_RGBA32F, GL_RGBA, GL_FLOAT, true);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, tex, 0);
    t.colours.push_back(tex);
    buffers.push_back(GL_COLOR_ATTACHMENT0 + i);
  }
  if (depth) {
    t.depth = makeTexture(width, height, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, false);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
  }
  // A new framebuffer routes output to attachment 0 only. Without this list the other outputs of a
  // multi-target pass would be dropped.
  glDrawBuffers(colourCount, buffers.data());
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    std::fprintf(stderr, "incomplete framebuffer\n");
    std::exit(1);
  }
  return t;
}

// Procedural stand-in for the captured environment: a dark gradient with a
// ring of coloured glows near the horizon, widened for the rougher levels.
GLuint makeEnvironmentLevel(int level, const std::string& style) {
  const int size = 32;
  // Levels 0 to 10, as main requests them, become roughness 0 to 1.
  float roughness = level / 10.0f;
  GLuint cube = 0;
  glGenTextures(1, &cube);
  glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
  // One face's worth of texels, reused for all six, since glTexImage2D has copied the data by the
  // time it returns.
  std::vector<float> pixels(size * size * 4);
  for (int face = 0; face < 6; ++face) {
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        // Samples at texel centres: with 32 texels, x = 0 gives -0.96875 and x = 31 gives 0.96875.
        float u = (x + 0.5f) / size * 2 - 1, v = (y + 0.5f) / size * 2 - 1;
        float d[3];
        // Faces follow GL's order +X, -X, +Y, -Y, +Z, -Z. The signs invert GL's cube lookup, so
        // sampling along d returns the colour computed for d; changing one would mirror or rotate
        // that face against its neighbours.
        switch (face) {
          case 0: d[0] = 1; d[1] = -v; d[2] = -u; break;
          case 1: d[0] = -1; d[1] = -v; d[2] = u; break;
          case 2: d[0] = u; d[1] = 1; d[2] = v; break;
          case 3: d[0] = u; d[1] = -1; d[2] = -v; break;
          case 4: d[0] = u; d[1] = -v; d[2] = 1; break;
          default: d[0] = -u; d[1] = -v; d[2] = -1; break;
        }
        float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (float& c : d) c /= len;
        // Stays black for any style other than "grey" and "dark".
        float rgb[3] = {0, 0, 0};
        if (style == "grey") {
          rgb[0] = rgb[1] = rgb[2] = 0.18f;
        } else if (style == "dark") {
          float up = std::max(d[1], 0.0f);
          // Falls from 0.014 at and below the horizon to 0.004 straight up.
          for (int c = 0; c < 3; ++c) rgb[c] = 0.004f + 0.01f * (1 - up);
          for (int k = 0; k < 10; ++k) {
            // A tenth of a full turn in radians, so the ten glows stand 36 degrees apart.
            float a = k * 0.6283185f;
            // 0.96 and 0.28 squared add up to 1, so b is already unit length and the dot product
            // below is a true cosine.
            float b[3] = {std::cos(a) * 0.96f, 0.28f, std::sin(a) * 0.96f};
            float cosine = d[0] * b[0] + d[1] * b[1] + d[2] * b[2];
            float width = 0.002f + roughness * roughness * 0.5f;
            // Dividing by the width keeps each glow's total light about constant while it spreads.
            // The peak is 0.02 / 0.002 = 10 at roughness 0 and about 0.04 at roughness 1, where
            // the width is 0.502.
            float glow = std::exp(-(1 - cosine) / width) * 0.02f / width;
            float hue = k / 10.0f;
            for (int c = 0; c < 3; ++c) {
              // Hue to RGB by shifting one ramp per channel. For k = 0 the shifted hues are 0, 2/3
              // and 1/3, the ramp gives 1, 0 and 0, and the glow is red.
              float h = std::fmod(hue + (c == 0 ? 0.0f : c == 1 ? 2.0f / 3 : 1.0f / 3), 1.0f);
              float ramp = std::min(std::max(std::fabs(h * 6 - 3) - 1, 0.0f), 1.0f);
              rgb[c] += glow * ramp * 0.2f;
            }
          }
        }
        float* p = &pixels[(y * size + x) * 4];
        p[0] = rgb[0];
        p[1] = rgb[1];
        p[2] = rgb[2];
        p[3] = 1;
      }
    }
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA32F, size, size, 0, GL_RGBA, GL_FLOAT,
                 pixels.data());
  }
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Must follow the upload of all six faces. The trilinear filter set above needs the full mip
  // chain for the cube to be complete.
  glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
  return cube;
}

// Writes to whichever program is current, so glUseProgram has to come first. When a location is
// listed twice, the later entry wins.
void applyOverrides(const PreviewOptions& options) {
  for (const UniformOverride& o : options.overrides) {
    const float* v = o.values.data();
    switch (o.values.size()) {
      case 1: glUniform1fv(o.location, 1, v); break;
      case 2: glUniform2fv(o.location, 1, v); break;
      case 3: glUniform3fv(o.location, 1, v); break;
      default: glUniform4fv(o.location, 1, v); break;
    }
  }
}

// A steady clock does not jump when the system time is changed; only differences between two calls
// mean anything.
double seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// One pass of the scene program into a target (or the bound framebuffer).
void runScenePass(GLuint program, const PreviewOptions& options, int node, const Target& target,
                  const std::vector<GLuint>& inputs, int frame, const char* name) {
  double start = seconds();
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glViewport(0, 0, target.width, target.height);
  glUseProgram(program);
  // Applied before the uniforms below, so the tool's own values win at locations 0, 1000, 1001,
  // 1013 and 1023. An override of location 0, for example, is replaced by options.time.
  applyOverrides(options);
  glUniform1f(0, options.time);
  glUniform2f(1000, 1.0f / target.width, 1.0f / target.height);
  glUniform1f(1001, 0.0f);
  glUniform1i(1013, frame);
  // Selects which pass the one scene program performs. main uses 1 for coarse, 2 for the G-buffer,
  // 5 for reflection and 8 for final.
  glUniform1f(1023, float(node));
  for (size_t i = 0; i < inputs.size(); ++i) {
    // The position in the list is the texture unit, so callers must order inputs to match the
    // shader's sampler bindings.
    glActiveTexture(GL_TEXTURE0 + GLenum(i));
    glBindTexture(GL_TEXTURE_2D, inputs[i]);
  }
  glActiveTexture(GL_TEXTURE0);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 3);
  // Waits for the GPU to finish; otherwise the time printed below would cover little more than
  // issuing the commands.
  glFinish();
  // Unbinding keeps each pass's texture state the same every frame, so
  // llvmpipe compiles one shader variant per pass instead of one per frame.
  for (size_t i = 0; i < inputs.size(); ++i) {
    glActiveTexture(GL_TEXTURE0 + GLenum(i));
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glActiveTexture(GL_TEXTURE0);
  // The first draw of each pass includes llvmpipe's shader compilation.
  if (std::getenv("PREVIEW_TIMINGS") || frame == options.firstFrame + options.frames - 1)
    std::printf("  %-10s %4dx%-4d %8.1f ms\n", name, target.width, target.height, (seconds() - start) * 1000.0);
}

// Returns RGBA floats with the bottom row first, so pixel (x, y) starts at (y * width + x) * 4.
// Leaves the target's framebuffer bound.
std::vector<float> readColour(const Target& target, int attachment) {
  std::vector<float> pixels(size_t(target.width) * target.height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glReadBuffer(GL_COLOR_ATTACHMENT0 + attachment);
  glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_FLOAT, pixels.data());
  return pixels;
}

// Gives the CPU side the value a uniform was overridden with. The last match wins, in step with
// applyOverrides, and only the first component is used.
float optionValue(const PreviewOptions& options, int location, float fallback) {
  float value = fallback;
  for (const UniformOverride& o : options.overrides)
    if (o.location == location) value = o.values[0];
  return value;
}

// The final composite's default tone curve, then sRGB.
float toneMap(float x) {
  const float A = 0.15f, B = 0.4f, C = 0.16f, D = 1.0f, E = 0.025f, F = 0.25f, W = 8.0f;
  // The fraction equals E / F at v = 0, so subtracting it maps black to exactly 0. Dividing by
  // curve(W) below then maps an input of 8 to 1.
  auto curve = [&](float v) { return (v * (A * v + C * B) + D * E) / (v * (A * v + B) + D * F) - E / F; };
  return curve(std::max(x, 0.0f)) / curve(W);
}

// Clamps to 0..1, then applies the sRGB transfer function and rounds: 0.5 becomes about 0.735,
// stored as 188.
unsigned char encode(float linear) {
  float x = std::min(std::max(linear, 0.0f), 1.0f);
  float s = x < 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
  return (unsigned char)std::lround(s * 255.0f);
}

void writePicture(const PreviewOptions& options, const std::vector<float>& hdr, bool diagnostic) {
  int w = options.width, h = options.height;
  std::vector<unsigned char> rgb(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        // GL rows run bottom to top and PNG rows top to bottom. At height 360, output row 0 reads
        // input row 359.
        float v = hdr[(size_t(h - 1 - y) * w + x) * 4 + c];
        // Diagnostic views skip exposure and the tone curve so their values stay comparable, but
        // they still get the sRGB encoding.
        rgb[(size_t(y) * w + x) * 3 + c] = encode(diagnostic ? v : toneMap(v * options.exposure));
      }
  if (!stbi_write_png(options.output.c_str(), w, h, 3, rgb.data(), w * 3)) {
    std::fprintf(stderr, "cannot write %s\n", options.output.c_str());
    std::exit(1);
  }
}

// Prints what each pass wrote at the probed pixels (y counted from the top).
void printProbes(const PreviewOptions& options, const Target& coarse, const Target& gbuffer,
                 const Target& reflection, const std::vector<float>& shaded) {
  // Leaves before the readbacks below, which copy whole targets to the CPU.
  if (options.probes.empty()) return;
  std::vector<float> coarseTexels = readColour(coarse, 0);
  std::vector<std::vector<float>> g;
  for (int i = 0; i < 4; ++i) g.push_back(readColour(gbuffer, i));
  std::vector<float> depth(size_t(gbuffer.width) * gbuffer.height);
  glBindFramebuffer(GL_FRAMEBUFFER, gbuffer.framebuffer);
  glReadPixels(0, 0, gbuffer.width, gbuffer.height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
  std::vector<float> refl = readColour(reflection, 0);
  auto show = [](const char* what, const float* v) {
    std::printf("    %-11s %12.6g %12.6g %12.6g %12.6g\n", what, v[0], v[1], v[2], v[3]);
  };
  // Takes the list two at a time; a leftover single value is ignored.
  for (size_t i = 0; i + 1 < options.probes.size(); i += 2) {
    // Turns the top-based y into GL's bottom-based row, so y = 0 at height 360 becomes row 359.
    // Probes outside the picture are then skipped.
    int x = options.probes[i], y = options.height - 1 - options.probes[i + 1];
    if (x < 0 || y < 0 || x >= options.width || y >= options.height) continue;
    size_t p = size_t(y) * options.width + x;
    std::printf("  probe (%d, %d):\n", x, options.probes[i + 1]);
    // The coarse target has an eighth of the resolution, so pixel x = 100 reads coarse column 12.
    // The reflection lookup below halves instead.
    show("coarse", &coarseTexels[(size_t(y / 8) * coarse.width + x / 8) * 4]);
    const char* names[4] = {"colour,dist", "normal,metal", "emit,rough", "geo,coat"};
    for (int k = 0; k < 4; ++k) show(names[k], &g[k][p * 4]);
    std::printf("    %-11s %12.9f\n", "depth", depth[p]);
    show("reflection", &refl[(size_t(y / 2) * reflection.width + x / 2) * 4]);
    show("final", &shaded[p * 4]);
  }
}

// Heat map of the per-tile iteration maxima the G-buffer pass records in
// view 9, scaled by the iteration budget.
void writeTileCounters(const PreviewOptions& options, GLuint counters) {
  // Must match the size main gives the counters texture, since glGetTexImage writes the whole
  // level into this buffer.
  std::vector<int> tiles(512 * 256);
  glBindTexture(GL_TEXTURE_2D, counters);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RED_INTEGER, GL_INT, tiles.data());
  // Reads the same uniform an override would change, so the scale follows a budget given on the
  // command line; otherwise it is 80.
  float budget = optionValue(options, 10, 80.0f);
  std::vector<float> hdr(size_t(options.width) * options.height * 4, 1.0f);
  for (int y = 0; y < options.height; ++y)
    for (int x = 0; x < options.width; ++x) {
      // A tile is 4 pixels wide and 8 high, stored in rows of 512. Pixel (100, 50) reads tile (25,
      // 6), index 3097; a count of 60 against a budget of 80 gives t = 0.75.
      float t = std::min(std::max(tiles[(y / 8) * 512 + x / 4] / budget, 0.0f), 1.0f);
      float* p = &hdr[(size_t(y) * options.width + x) * 4];
      // The ramp runs from black at t = 0 to white at t = 1. Halfway it is about (0.71, 0.13,
      // 0.38), a purple-red.
      p[0] = std::sqrt(t);
      p[1] = t * t * t;
      p[2] = std::min(std::max(std::max(std::sin(1.75f * 3.14159265f * t), std::pow(t, 12.0f)), 0.0f), 1.0f);
    }
  writePicture(options, hdr, true);
}

}  // namespace

// Returns 2 for bad arguments and 1 when SDL or the GL context fails. The helpers exit with 1 on
// file, shader, framebuffer and PNG errors.
int main(int argc, char** argv) {
  PreviewOptions options;
  if (!parsePreviewOptions(argc, argv, options)) return 2;
  // The final 0 keeps a value already in the environment, so another video driver can be chosen
  // there. It has to be set before SDL_Init picks one.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  // SDL reads these attributes when the window and context are created, so they must be set first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  // The window only carries the context. Everything is drawn into framebuffer objects, so its 64
  // by 64 size does not limit the picture.
  SDL_Window* window = SDL_CreateWindow("scene_preview", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "no GL context: %s\n", SDL_GetError());
    return 1;
  }
  std::printf("GL %s, %s\n", (const char*)glGetString(GL_VERSION), (const char*)glGetString(GL_RENDERER));

  std::string dir = options.shaderDir.empty() ? std::string(SCENE_SHADER_DIR) : options.shaderDir;
  std::string scene = options.program == 25 ? "scene_hall.glsl" : "scene_lattice.glsl";
  // GLSL needs names declared before use, so the order of the three texts matters.
  std::string fragment = readFile(dir + "/scene_toolkit.glsl") + readFile(dir + "/" + scene) +
                         readFile(dir + "/scene_framework.glsl");
  // Written before compiling, so the text is there to inspect even if a compile error ends the
  // tool. The temporary stream closes at the end of the statement.
  if (!options.dumpSource.empty()) std::ofstream(options.dumpSource) << fragment;
  double start = seconds();
  GLuint program = linkProgram(fragment, scene.c_str());
  GLint activeUniforms = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &activeUniforms);
  std::printf("program %d: %zu characters, %d active uniforms, built in %.1f s\n", options.program,
              fragment.size(), activeUniforms, seconds() - start);
  if (std::getenv("PREVIEW_UNIFORMS")) {
    for (GLint i = 0; i < activeUniforms; ++i) {
      char name[256];
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(program, GLuint(i), sizeof name, nullptr, &size, &type, name);
      std::printf("  uniform %5d %s\n", glGetUniformLocation(program, name), name);
    }
  }
  GLuint resolve = linkProgram(resolveSource, "resolve");

  GLuint vao = 0;
  // The vertex shader reads no attributes, so one empty vertex array stays bound for every draw.
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  for (int level = 0; level < 11; ++level) {
    // Levels 0 to 10 occupy units 10 to 20. The passes bind their inputs from unit 0 up and use at
    // most seven, so these bindings last the whole run.
    glActiveTexture(GL_TEXTURE10 + level);
    glBindTexture(GL_TEXTURE_CUBE_MAP, makeEnvironmentLevel(level, options.environment));
  }
  // Lets filtering cross face edges, which would otherwise show as seams at 32 texels per face.
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  GLuint white = makeTexture(1, 1, GL_RGBA32F, GL_RGBA, GL_FLOAT, true);
  const float one[4] = {1, 1, 1, 1};
  // Fills the texture makeTexture has just left bound. Unit 20 is still active here, but 2D and
  // cube map bindings are separate, so the last environment level stays in place.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_FLOAT, one);
  GLuint counters = makeTexture(512, 256, GL_R32I, GL_RED_INTEGER, GL_INT, false);
  glBindImageTexture(1, counters, 0, GL_FALSE, 0, GL_READ_WRITE, GL_R32I);

  int w = options.width, h = options.height;
  Target coarse = makeTarget(int(std::lround(w / 8.0)), int(std::lround(h / 8.0)), 1, false);
  Target gbuffer = makeTarget(w, h, 4, true);
  Target reflection = makeTarget(int(std::lround(w / 2.0)), int(std::lround(h / 2.0)), 1, false);
  Target resolved = makeTarget(reflection.width, reflection.height, 1, false);
  Target shaded = makeTarget(w, h, 2, true);
  // Mirrors the shader's view uniform: 9 selects the tile counter picture, and any other non-zero
  // value marks the output as diagnostic.
  float view = optionValue(options, 24, 0.0f);

  std::vector<float> sum(size_t(w) * h * 4, 0.0f);
  for (int frame = options.firstFrame; frame < options.firstFrame + options.frames; ++frame) {
    if (view == 9.0f) {
      const int zero = 0;
      glClearTexImage(counters, 0, GL_RED_INTEGER, GL_INT, &zero);
    }
    runScenePass(program, options, 1, coarse, {white}, frame, "coarse");
    glEnable(GL_DEPTH_TEST);
    // GL writes depth only while the depth test is enabled. GL_ALWAYS makes the test pass for
    // every fragment, so the pass's depth is stored whatever was there before.
    glDepthFunc(GL_ALWAYS);
    glBindFramebuffer(GL_FRAMEBUFFER, gbuffer.framebuffer);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    runScenePass(program, options, 2, gbuffer, {coarse.colours[0]}, frame, "g-buffer");
    glDisable(GL_DEPTH_TEST);
    if (view == 9.0f) {
      // Shader image writes are not ordered against later reads by themselves. Without the barrier
      // glGetTexImage could return stale counts.
      glMemoryBarrier(GL_TEXTURE_UPDATE_BARRIER_BIT);
      writeTileCounters(options, counters);
      // The heat map has already been written as the output, so the remaining passes and frames
      // are skipped.
      return 0;
    }
    GLuint reflectionInput = white;
    if (options.reflections) {
      runScenePass(program, options, 5, reflection, {gbuffer.colours[0], gbuffer.colours[1]}, frame, "reflection");
      glBindFramebuffer(GL_FRAMEBUFFER, resolved.framebuffer);
      glViewport(0, 0, resolved.width, resolved.height);
      glUseProgram(resolve);
      glUniform2f(1000, 1.0f / resolved.width, 1.0f / resolved.height);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, reflection.colours[0]);
      // The resolve shader reads blurrier levels for rougher surfaces through textureLod, which
      // needs a mipmap filter. The chain is rebuilt each frame because the pass above redraws
      // level 0 only.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glGenerateMipmap(GL_TEXTURE_2D);
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, gbuffer.colours[2]);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 3);
      glBindTexture(GL_TEXTURE_2D, 0);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, 0);
      reflectionInput = resolved.colours[0];
    } else {
      // Shares resolved's framebuffer. Clearing it to zero hands the final pass black reflections
      // with a confidence of 0.
      Target none = resolved;
      glBindFramebuffer(GL_FRAMEBUFFER, none.framebuffer);
      glClearColor(0, 0, 0, 0);
      glClear(GL_COLOR_BUFFER_BIT);
      reflectionInput = resolved.colours[0];
    }
    // List order fixes the units: G-buffer colours on 0 to 3, the reflection on 4 and constant
    // white on 5 and 6.
    std::vector<GLuint> finalInputs = {gbuffer.colours[0], gbuffer.colours[1], gbuffer.colours[2],
                                       gbuffer.colours[3], reflectionInput,    white, white};
    runScenePass(program, options, 8, shaded, finalInputs, frame, "final");
    std::vector<float> pixels = readColour(shaded, 0);
    // Probes show the first frame alone, not the average over the jittered frames.
    if (frame == options.firstFrame) printProbes(options, coarse, gbuffer, reflection, pixels);
    // Each frame adds its share, so sum ends as the mean: with four frames, every one contributes
    // a quarter.
    for (size_t i = 0; i < sum.size(); ++i) sum[i] += pixels[i] / float(options.frames);
  }
  size_t flagged = 0;
  for (size_t i = 0; i < sum.size(); i += 4) {
    // The final pass's guard writes exactly (1000, 1000, 1000); a G-buffer
    // guard shows as a colour of (0, 1000, 0) lit by the shading.
    bool finalGuard = sum[i] == 1000.0f && sum[i + 1] == 1000.0f && sum[i + 2] == 1000.0f;
    bool gbufferGuard = sum[i + 1] >= 999.0f && sum[i] < 1.0f && sum[i + 2] < 1.0f;
    if (!finalGuard && !gbufferGuard) continue;
    // Counts every flagged pixel but prints only the first four. The printed row counts from the
    // bottom, as sum is stored.
    if (flagged++ < 4) {
      size_t p = i / 4;
      std::printf("  guard colour at (%zu, %zu): %g %g %g\n", p % w, p / w, sum[i], sum[i + 1], sum[i + 2]);
    }
  }
  if (flagged) std::printf("  %zu pixels show a guard colour\n", flagged);
  writePicture(options, sum, view != 0.0f);
  std::printf("wrote %s\n", options.output.c_str());
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
