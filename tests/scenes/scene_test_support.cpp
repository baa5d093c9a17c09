// Set-up and helpers of the scene tests.
#include "tests/scenes/scene_test_support.h"

#include <cstring>

#include "app/demo_globals.h"
#include "app/gl_entry_table.h"
#include "core/engine_context.h"
#include "core/load_sequence.h"
#include "render/environment_map.h"
#include "render/image_array.h"
#include "render/render_target.h"
#include "scenes/geometry_scene.h"
#include "shaders/shader_program_table.h"
#include "shaders/uniform_bindings.h"
#include "tests/render/test_programs.h"
#include "tests/support/gl_fixture.h"

int foreignGlErrors = 0;

namespace {
// Errors of programs this module does not own, seen on every frame of the
// show (the show never queries GL errors): program 11 is bound location 13
// and program 15 locations 958 to 963, which their texts do not declare.
const char* const kForeignErrors[] = {
    "glUniform(location=13)",  "glUniform(location=958)", "glUniform(location=959)", "glUniform(location=960)",
    "glUniform(location=961)", "glUniform(location=962)", "glUniform(location=963)",
};

void APIENTRY onSceneDebugMessage(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message, const void*) {
  if (type != GL_DEBUG_TYPE_ERROR) return;
  if (isForeignGlError(message)) {
    ++foreignGlErrors;
    return;
  }
  ADD_FAILURE() << "GL error: " << message;
}
}  // namespace

bool isForeignGlError(const char* message) {
  for (const char* foreign : kForeignErrors) {
    if (std::strstr(message, foreign)) return true;
  }
  return false;
}

void SceneGlTest::SetUpTestSuite() {
  openHeadlessContext();
  glDebugMessageCallbackARB(onSceneDebugMessage, nullptr);
}

void SceneGlTest::SetUp() {
  openHeadlessContext();
  glDebugMessageCallbackARB(onSceneDebugMessage, nullptr);
}

void SceneGlTest::TearDown() { glFinish(); }

void setUpSceneWorld(int32_t width, int32_t height) {
  screenWidth = 512;
  screenHeight = 288;
  int32_t cursor = 0;
  for (int32_t p = 0; p < SHADER_PROGRAM_COUNT; ++p) {
    if (p == 25 || p == 26) {
      cursor += ShaderProgramTable::stageCounts[p];
      continue;
    }
    shaderPrograms.build(p, cursor);
    recordUniforms(p);
  }
  ensureParamSlots();
  createSharedImages();
  EngineContext& context = EngineContext::instance();
  if (!context.blankEnvironmentMap) {
    context.blankEnvironmentMap = new EnvironmentMap();
    context.blankEnvironmentMap->createTextures();
  }
  makeScene({});
  screenWidth = width;
  screenHeight = height;
}

GeometryScene* makeScene(const std::vector<std::pair<int32_t, int32_t>>& links) {
  GeometryScene* scene = new GeometryScene();
  for (const auto& link : links) scene->addLink(link.first, link.second);
  scene->precalc();
  return scene;
}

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
