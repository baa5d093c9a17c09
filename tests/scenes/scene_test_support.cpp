// Set-up and helpers of the scene tests.
#include "tests/scenes/scene_test_support.h"

#include <gtest/gtest.h>

#include <string>

#include "app/load_sequence.h"
#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "gl/gl_entry_table.h"
#include "render/environment_map.h"
#include "render/image_array.h"
#include "render/render_target.h"
#include "scenes/geometry_scene.h"
#include "shaders/shader_program_table.h"
#include "shaders/uniform_bindings.h"
#include "tests/render/test_programs.h"

// Brings the GL world of the scene tests up and gives them small helpers to fill and read its
// textures. The set-up builds programs first, then parameter slots, shared images and the blank
// map, and only then prepares a scene. It switches to the test's own screen size last, because the
// scene has to be prepared at the larger one.
void setUpSceneWorld(int32_t width, int32_t height) {
  screenWidth = 512;
  screenHeight = 288;
  int32_t cursor = 0;
  for (int32_t p = 0; p < SHADER_PROGRAM_COUNT; ++p) {
    if (p == 25 || p == 26) {
      // A skipped program still moves the cursor past its stages, or the next program would be
      // built from the wrong ones.
      cursor += ShaderProgramTable::stageCounts[p];
      continue;
    }
    shaderPrograms.build(p, cursor);
    recordUniforms(p);
  }
  ensureParamSlots();
  createSharedImages();
  EngineContext& context = EngineContext::instance();
  // The context is shared by the whole process, so a later call keeps the blank map that an
  // earlier one made.
  if (!context.blankEnvironmentMap) {
    context.blankEnvironmentMap = new EnvironmentMap();
    context.blankEnvironmentMap->createTextures();
  }
  makeScene({});
  screenWidth = width;
  screenHeight = height;
}

void capFilterSamples(float sampleFactor) {
  const char* kDeclaration = "uniform float sampleFactor = 1.0;";
  const int32_t first = ShaderProgramTable::firstStage(PROGRAM_ENVIRONMENT_FILTER);
  const int32_t count = ShaderProgramTable::stageCounts[PROGRAM_ENVIRONMENT_FILTER];
  std::vector<std::string> texts;
  int32_t capped = 0;
  for (int32_t s = first; s < first + count; ++s) {
    std::string text = ShaderProgramTable::stages[s].source;
    const size_t at = text.find(kDeclaration);
    if (at != std::string::npos && sampleFactor > 0.0f) {
      const size_t end = at + std::string(kDeclaration).size();
      // The uniform gets a new name and the old one becomes a macro, so every later use in the
      // stage reads the capped value. With 0.1, a given 1.0 reads as 0.1 and a given 0.05 stays
      // 0.05.
      text.replace(at, end - at,
                   "uniform float sampleFactorGiven = 1.0;\n#define sampleFactor min(sampleFactorGiven, " +
                       std::to_string(sampleFactor) + ")");
    }
    // Counts stages that hold the declaration even when the factor is 0 and nothing is replaced,
    // so the check below covers both uses.
    if (at != std::string::npos) ++capped;
    texts.push_back(text);
  }
  ASSERT_EQ(capped, 1) << "environment_filter declares \"" << kDeclaration << "\" once";
  std::vector<const char*> sources;
  // The pointers are taken once `texts` is complete, since a growing vector may move its strings
  // and leave earlier pointers dangling.
  for (const std::string& text : texts) sources.push_back(text.c_str());
  static char log[16384];
  ASSERT_TRUE(shaderPrograms.rebuild(PROGRAM_ENVIRONMENT_FILTER, sources.data(), log, sizeof log)) << log;
}

GeometryScene* makeScene(const std::vector<std::pair<int32_t, int32_t>>& links) {
  GeometryScene* scene = new GeometryScene();
  for (const auto& link : links) scene->addLink(link.first, link.second);
  scene->precalc();
  return scene;
}

// `level` picks one of the map's cube textures, not a mip: the faces are cleared at mip 0 of that
// cube. The mips are regenerated afterwards, or smaller ones would keep their old contents.
// Framebuffer 0 is bound on return.
void fillCube(EnvironmentMap& map, int32_t level, float grey) {
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  for (const CubeFace& face : CUBE_FACES) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, face.target, map.cubeTextures.items[level], 0);
    glClearColor(grey, grey, grey, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  glBindTexture(GL_TEXTURE_CUBE_MAP, map.cubeTextures.items[level]);
  glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

void clearTexture(uint32_t texture, float value) {
  GLint previous = 0;
  // The caller's framebuffer is remembered and bound again at the end, so this can be called
  // between binding a target and drawing to it.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glClearColor(value, value, value, value);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  glDeleteFramebuffers(1, &framebuffer);
}

std::vector<float> readDepth(const RenderTarget& target) {
  std::vector<float> depth(static_cast<size_t>(target.width) * target.height);
  glBindTexture(GL_TEXTURE_2D, target.depthTexture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return depth;
}

ImageArray* makeImageArray() {
  ImageArray* array = new ImageArray();
  array->layerCount = 1;
  array->width = 1;
  array->height = 1;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
  glTexStorage3D(GL_TEXTURE_2D_ARRAY, 1, GL_RGBA8, 1, 1, 1);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  array->texture = texture;
  return array;
}
