// craft_view: a developer tool that draws meshes.dat headless with program
// 24 into a G-buffer and writes a PNG: the diagnostic normal view, the
// texture coordinate view, or a simple studio light over the G-buffer (a
// preview only; the show lights the craft with its scene programs).
//   craft_view <meshes.dat> <params.txt> <shader dir> <image dir> <out.png>
//              [--view normal|uv|lit] [--size WxH] [--yaw deg] [--pitch deg]
//              [--distance d] [--target x,y,z] [--set name=v[,v,v]]...
// Parameters keep their initial values unless --set changes them.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/engine_context.h"
#include "core/heap.h"
#include "devkit/frame_capture.h"
#include "devkit/gl_program.h"
#include "gl/gl_entry_table.h"
#include "mesh/mesh_reader.h"
#include "mesh/node_buffers.h"
#include "seam/files.h"
#include "seam/window.h"
#include "render/render_target.h"
#include "devkit/file_output.h"
#include "tools/mesh_tool/craft_sources.h"
#include "tools/mesh_tool/mesh_preview.h"
#include "tools/option_checks.h"

namespace {

struct Options {
  std::string meshes, params, shaders, images, out;
  std::string view = "lit";
  int width = 960, height = 540;
  float yaw = 35, pitch = 20, distance = 9;
  float target[3] = {0, 0.8f, 0};
  std::vector<std::pair<std::string, std::vector<float>>> sets;
};

// Set by a problem the tool reports and draws past (a missing image, a
// damaged mesh file): the picture is still written, the exit code is 1.
bool drewPastAProblem = false;

// A comma list of finite numbers; false on anything else.
bool numbers(const std::string& text, std::vector<float>& out) {
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    float value = 0.0f;
    if (!parseNumberIn(item.c_str(), -1e6, 1e6, value)) return false;
    out.push_back(value);
  }
  return !out.empty();
}

// False (with a line on stderr) on an unknown option or a bad number.
bool parse(int argc, char** argv, Options& o) {
  if (argc < 6 || (argc - 6) % 2 != 0) return false;
  o.meshes = argv[1];
  o.params = argv[2];
  o.shaders = argv[3];
  o.images = argv[4];
  o.out = argv[5];
  for (int i = 6; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    bool ok = true;
    if (flag == "--view") {
      o.view = value;
      ok = value == "normal" || value == "uv" || value == "lit";
    } else if (flag == "--size") {
      ok = parseSizeIn(value.c_str(), 16384, o.width, o.height);
    } else if (flag == "--yaw") {
      ok = parseNumberIn(value.c_str(), -3600.0, 3600.0, o.yaw);
    } else if (flag == "--pitch") {
      ok = parseNumberIn(value.c_str(), -90.0, 90.0, o.pitch);
    } else if (flag == "--distance") {
      ok = parseNumberIn(value.c_str(), 0.01, 1e4, o.distance);
    } else if (flag == "--target") {
      std::vector<float> t;
      ok = numbers(value, t) && t.size() == 3;
      for (size_t k = 0; ok && k < 3; ++k) o.target[k] = t[k];
    } else if (flag == "--set") {
      const size_t eq = value.find('=');
      std::vector<float> v;
      ok = eq != std::string::npos && numbers(value.substr(eq + 1), v);
      if (ok) o.sets.push_back({value.substr(0, eq), v});
    } else {
      std::fprintf(stderr, "craft_view: unknown option %s\n", flag.c_str());
      return false;
    }
    if (!ok) {
      std::fprintf(stderr, "craft_view: bad value for %s: %s\n", flag.c_str(), value.c_str());
      return false;
    }
  }
  return true;
}

// Layers 0..4 of the image array (hull albedo, metal/roughness, normals,
// two emissive patterns); a missing file becomes a grey layer.
GLuint loadImages(const std::string& dir) {
  const int w = 1280, h = 720, layers = 5;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, w, h, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  for (int layer = 0; layer < layers; ++layer) {
    int iw = 0, ih = 0, n = 0;
    const std::string path = dir + "/image" + std::to_string(layer) + ".png";
    unsigned char* pixels = stbi_load(path.c_str(), &iw, &ih, &n, 4);
    std::vector<unsigned char> grey(static_cast<size_t>(w) * h * 4, 128);
    if (!pixels || iw != w || ih != h) {
      std::fprintf(stderr, "craft_view: %s missing, grey instead\n", path.c_str());
      drewPastAProblem = true;
    }
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, w, h, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                    pixels && iw == w && ih == h ? pixels : grey.data());
    if (pixels) stbi_image_free(pixels);
  }
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return texture;
}

// The studio light of the preview: a key, a rim, a dim floor bounce, a
// specular lobe that follows the roughness, plus the emission; tone-mapped.
const char* const kLitVertex = R"(#version 430
out vec2 uv;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  uv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
})";
const char* const kLitFragment = R"(#version 430
in vec2 uv;
layout(binding = 0) uniform sampler2D albedoDistance;
layout(binding = 1) uniform sampler2D normalMetallic;
layout(binding = 2) uniform sampler2D emissionRoughness;
layout(location = 0) uniform vec3 viewDirection;
layout(location = 1) uniform float emissionGain;
layout(location = 0) out vec4 colour;
void main() {
  vec4 a = texture(albedoDistance, uv), n = texture(normalMetallic, uv), e = texture(emissionRoughness, uv);
  vec3 background = mix(vec3(0.015, 0.017, 0.022), vec3(0.06, 0.065, 0.08), uv.y);
  if (a.w <= 0.0) { colour = vec4(pow(background, vec3(1.0 / 2.2)), 1.0); return; }
  vec3 N = normalize(n.xyz), V = -normalize(viewDirection);
  float metal = n.w, rough = clamp(e.w, 0.04, 1.0);
  vec3 lights[3] = vec3[](normalize(vec3(-0.5, 0.8, -0.4)), normalize(vec3(0.7, 0.3, 0.8)), vec3(0, -1, 0));
  vec3 tint[3] = vec3[](vec3(1.0, 0.96, 0.9) * 2.2, vec3(0.5, 0.7, 1.0) * 1.2, vec3(0.25, 0.22, 0.2));
  vec3 f0 = mix(vec3(0.04), a.rgb, metal), diffuse = a.rgb * (1.0 - metal);
  vec3 sum = diffuse * 0.06 + f0 * 0.05;
  for (int i = 0; i < 3; ++i) {
    vec3 L = lights[i], H = normalize(L + V);
    float nl = max(dot(N, L), 0.0), nh = max(dot(N, H), 0.0);
    float power = 2.0 / (rough * rough * rough * rough) - 2.0;
    vec3 fresnel = f0 + (1.0 - f0) * pow(1.0 - max(dot(H, V), 0.0), 5.0);
    sum += tint[i] * nl * (diffuse / 3.14159 + fresnel * (power + 2.0) / 8.0 * pow(nh, power) / 3.14159);
  }
  sum += e.rgb * emissionGain;
  sum = sum / (1.0 + sum);
  colour = vec4(pow(sum, vec3(1.0 / 2.2)), 1.0);
})";

// The lit view's program; a stage that does not compile or a link that
// fails ends the tool with the driver's message.
GLuint buildLitProgram() {
  std::string error;
  const GLuint program = buildGlProgram({{GL_VERTEX_SHADER, kLitVertex, "the lit vertex stage"},
                                         {GL_FRAGMENT_SHADER, kLitFragment, "the lit fragment stage"}},
                                        &error);
  if (!program) {
    std::fprintf(stderr, "craft_view: %s\n", error.c_str());
    std::exit(1);
  }
  return program;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: craft_view <meshes.dat> <params.txt> <shader dir> <image dir> <out.png> [--view "
                 "normal|uv|lit] [--size WxH] [--yaw d] [--pitch d] [--distance d] [--target x,y,z] "
                 "[--set name=v,..]\n");
    return 2;
  }
  std::string why;
  if (!folderIsWritable(folderOf(o.out), why)) {  // before the loading
    std::fprintf(stderr, "craft_view: %s\n", why.c_str());
    return 1;
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  platformOpenDisplay(1280, 720);
  fetchGlEntryPoints(platformGetProcAddress);
  watchGlErrors();

  // The parameters in index order, at their initial values.
  CraftSources sources;
  std::string error;
  if (!sources.readParams(o.params, error)) {
    std::fprintf(stderr, "craft_view: %s\n", error.c_str());
    return 1;
  }
  std::vector<const ParamInfo*> byId(sources.params().size());
  for (const auto& entry : sources.params()) byId[entry.second.id] = &entry.second;
  ParamTable& params = EngineContext::instance().params;
  for (const ParamInfo* p : byId) {
    const int32_t index = params.addParam(static_cast<int32_t>(p->initial.size()));
    for (size_t k = 0; k < p->initial.size(); ++k) {
      params.descriptor(index).initialValues.push(p->initial[k]);
      params.value(p->firstSlot + static_cast<int32_t>(k)) = p->initial[k];
    }
  }

  size_t size = 0;
  uint8_t* bytes = platformReadFile(o.meshes.c_str(), &size);
  DynArray<Mesh*> meshes;
  const MeshFileReport report = readMeshFile(bytes, size, params, createNodeBuffers, meshes);
  heapFree(bytes);
  if (meshes.count == 0) {
    std::fprintf(stderr, "craft_view: no mesh in %s\n", o.meshes.c_str());
    return 1;
  }
  if (!report.complete) {
    std::fprintf(stderr, "craft_view: %s is incomplete or damaged\n", o.meshes.c_str());
    drewPastAProblem = true;
  }

  // Poses and placements after the load: the rest pose stays that of the
  // initial values, as in the show.
  for (const auto& set : o.sets) {
    const ParamInfo& p = sources.param(set.first);
    if (p.id < 0) {
      std::fprintf(stderr, "craft_view: no parameter %s\n", set.first.c_str());
      return 1;
    }
    for (size_t k = 0; k < set.second.size() && k < p.initial.size(); ++k) {
      params.value(p.firstSlot + static_cast<int32_t>(k)) = set.second[k];
    }
  }

  std::string programError;
  const GLuint program = buildMeshProgram(o.shaders, programError);
  if (!program) {
    std::fprintf(stderr, "craft_view: %s\n", programError.c_str());
    return 1;
  }
  const GLuint images = loadImages(o.images);
  PreviewCamera camera;
  camera.target = vec3(o.target[0], o.target[1], o.target[2]);
  camera.yawDegrees = o.yaw;
  camera.pitchDegrees = o.pitch;
  camera.distance = o.distance;
  const Vec3 direction = camera.direction();
  RenderTarget gbuffer(o.width, o.height, 4, FLOAT_TEXELS, true);
  drawMeshPreview(*meshes[0], params.values.items, program, images, camera, gbuffer,
                  o.view == "normal" ? 1.0f : o.view == "uv" ? 2.0f : 0.0f,
                  params.value(sources.param("mesh.emissionScale").firstSlot));

  std::vector<unsigned char> rgb(static_cast<size_t>(o.width) * o.height * 3);
  if (o.view == "lit") {
    RenderTarget picture(o.width, o.height, 1, FLOAT_TEXELS, false);
    picture.bindForDrawing();
    const GLuint lit = buildLitProgram();
    glUseProgram(lit);
    glUniform3fv(0, 1, &direction.x);
    glUniform1f(1, 0.0015f);
    for (int i = 0; i < 3; ++i) gbuffer.bindColourToUnit(GL_TEXTURE0 + i, i);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    std::vector<float> pixels(static_cast<size_t>(o.width) * o.height * 4);
    glReadPixels(0, 0, o.width, o.height, GL_RGBA, GL_FLOAT, pixels.data());
    picture.unbindAndRestore();
    for (int y = 0; y < o.height; ++y) {
      for (int x = 0; x < o.width; ++x) {
        for (int c = 0; c < 3; ++c) {
          const float v = pixels[(static_cast<size_t>(o.height - 1 - y) * o.width + x) * 4 + c];
          rgb[(static_cast<size_t>(y) * o.width + x) * 3 + c] =
              static_cast<unsigned char>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255));
        }
      }
    }
  } else {
    // Output 0 holds the diagnostic colour (linear): shown with a 1 / 2.2 curve.
    std::vector<float> pixels(static_cast<size_t>(o.width) * o.height * 4);
    glBindTexture(GL_TEXTURE_2D, gbuffer.colourTexture(0));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, pixels.data());
    for (int y = 0; y < o.height; ++y) {
      for (int x = 0; x < o.width; ++x) {
        const float* p = &pixels[(static_cast<size_t>(o.height - 1 - y) * o.width + x) * 4];
        for (int c = 0; c < 3; ++c) {
          const float v = p[3] > 0 ? std::pow(std::fmax(p[c], 0.0f), o.view == "normal" ? 1 / 2.2f : 1.0f) : 0.08f;
          rgb[(static_cast<size_t>(y) * o.width + x) * 3 + c] =
              static_cast<unsigned char>(std::lround(std::fmin(v, 1.0f) * 255));
        }
      }
    }
  }
  // Encoded in memory and written whole: the library's own file output
  // ignores the results of its writes.
  std::string png;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &png, o.width, o.height, 3, rgb.data(), o.width * 3)) {
    std::fprintf(stderr, "craft_view: cannot encode %s\n", o.out.c_str());
    return 1;
  }
  if (!writeFileReplacing(o.out, png, error)) {
    std::fprintf(stderr, "craft_view: %s\n", error.c_str());
    return 1;
  }
  std::printf("craft_view: %s (%s view)\n", o.out.c_str(), o.view.c_str());
  if (!noGlTroubleSeen("craft_view")) return 1;
  return drewPastAProblem ? 1 : 0;
}
