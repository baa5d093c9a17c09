// Environment map precalculation: cube map allocation and clearing, the
// six-face capture of the active scene at a temporary screen size, and the
// roughness filtering of levels 1 to 10 with program environment_filter.
#include "render/environment_map.h"

#include <cmath>

#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "gl/gl_entry_table.h"
#include "render/load_slices.h"
#include "render/framebuffer.h"
#include "render/pass_conventions.h"
#include "shaders/shader_program_table.h"
#include "shaders/uniform_locations.h"
#include "timeline/param_slots.h"
#include "timeline/scene.h"
#include "timeline/timeline.h"
#include "timeline/track_eval.h"

// Renders a scene into the six faces of a cube map and filters the result into ten rougher ones.
// captureAndFilter drives it: the textures are made and cleared, a capture replaces level 0, and
// filter runs filterLevel for levels 1 to 10 through one shared atlas, then rebuilds their mip
// chains. Capturing and filtering both take their directions from this table, so a change to it
// affects the camera and the shader alike. A capture borrows the global screen size and the camera
// parameters, and a texture that is still being read is replaced by a new one rather than drawn
// over.
const CubeFace CUBE_FACES[6] = {
    {GL_TEXTURE_CUBE_MAP_POSITIVE_X, {1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
    {GL_TEXTURE_CUBE_MAP_NEGATIVE_X, {-1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
    {GL_TEXTURE_CUBE_MAP_POSITIVE_Y, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
    {GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
    {GL_TEXTURE_CUBE_MAP_POSITIVE_Z, {0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f}},
    {GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, {0.0f, 0.0f, -1.0f}, {0.0f, -1.0f, 0.0f}},
};

namespace {
// Uniform locations of the filter program.
constexpr int32_t kFilterRoughness = 0;
constexpr int32_t kFilterSampleFactor = 10;
constexpr int32_t kFilterSeparate = 20;
constexpr int32_t kFilterPass = 21;  // 1 the atlas of group sums, 2 gather one face
constexpr int32_t kFilterGatherFace = 22;
constexpr int32_t kFilterGroups = 30;
// An array of six vec3 uniforms takes one location per element: the forwards fill 40 to 45, so the
// ups start at 46.
constexpr int32_t kFilterAtlasForward = 40;
constexpr int32_t kFilterAtlasUp = 46;

// The atlas holds a level's six faces side by side and, below them, the
// groups that a pixel's runs are split into: a tiled rasterizer spreads a
// draw over its tiles, and one 32x32 face would be a single tile.
constexpr int32_t kAtlasWidth = 6 * 256;
// 1024 rows hold 4 groups of 256-pixel faces or 32 groups of 32-pixel ones, so level 1 can cover
// the full 1536x1024 while level 10 uses at most 192x1024.
constexpr int32_t kAtlasHeight = 1024;

constexpr int32_t kFovSlot = SLOT_CAMERA_FOV;
constexpr int32_t kPositionSlot = SLOT_CAMERA_POSITION;
constexpr int32_t kDirectionSlot = SLOT_CAMERA_DIRECTION;
constexpr int32_t kUpSlot = SLOT_CAMERA_UP;

void allocateCube(uint32_t texture, int32_t size) {
  glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
  for (const CubeFace& face : CUBE_FACES) {
    glTexImage2D(face.target, 0, GL_RGBA32F, size, size, 0, GL_RGBA, GL_FLOAT, nullptr);
  }
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  // This filter leaves the cube incomplete until generateCubeMipmaps has run, because storage is
  // given here for mip level 0 alone.
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

uint32_t newCube(int32_t size) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  allocateCube(texture, size);
  return texture;
}

void generateCubeMipmaps(uint32_t texture) {
  glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
  glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  bindDefaultFramebuffer();
}

// Leaves the framebuffer bound, so the clear or draw that follows goes to mip level 0 of this
// face.
void attachFace(uint32_t framebuffer, const CubeFace& face, uint32_t texture) {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, face.target, texture, 0);
}

// Groups per pixel for a level: as many as fill the atlas height, at most one
// per run (one per sample in the wide kernel, whose single run they split).
int32_t filterGroups(int32_t size, float factor, float roughness, bool separate) {
  float rho = roughness < 0.1f ? 0.1f : (roughness > 0.999f ? 0.999f : roughness);
  // Level 1, at roughness 0.1, takes five times the samples: with factor 0.02 that is 2000 * 0.02
  // * 5 = 200, whose root gives 14 runs, and the atlas height then limits them to 1024 / 256 = 4
  // groups.
  float samples = separate ? 200.0f : 2000.0f * factor * (rho == 0.1f ? 5.0f : 1.0f);
  float runs = separate ? samples : std::floor(std::sqrt(samples));
  int32_t groups = kAtlasHeight / size;
  if (static_cast<float>(groups) > runs) groups = static_cast<int32_t>(runs);
  return groups < 1 ? 1 : groups;
}

// A vector parameter occupies three consecutive slots, starting at the given one.
void writeSlots(float* values, int32_t slot, const float v[3]) {
  for (int32_t i = 0; i < 3; ++i) values[slot + i] = v[i];
}
}  // namespace

int32_t environmentLevelSize(int32_t level) {
  if (level == 0) return ENVIRONMENT_CAPTURE_SIZE;
  // The thresholds lie between the tenths that levels produce, so rounding in the division cannot
  // move a level to another size: level 5 gives 0.5 and 64, level 6 gives 0.6 and 32.
  float r = static_cast<float>(level) / 10.0f;
  if (r < 0.125f) return 256;
  if (r < 0.25f) return 128;
  if (r < 0.55f) return 64;
  return 32;
}

EnvironmentMap::EnvironmentMap()
    : cubeTextures(), cubeSizes(), captureTime(0.0f), capturePosition{0.0f, 0.0f, 0.0f}, captureFramebuffer(0),
      filterFramebuffer(0) {}

// Just stores the values; they take effect at the next capture.
void EnvironmentMap::setCapture(float time, const float position[3]) {
  captureTime = time;
  for (int32_t i = 0; i < 3; ++i) capturePosition[i] = position[i];
}

void EnvironmentMap::createTextures() {
  // The texture count doubles as the created flag, so captureAndFilter and capture can both call
  // this without making a second set.
  if (cubeTextures.count != 0) return;
  cubeTextures.reserve(ENVIRONMENT_LEVELS);
  cubeSizes.reserve(ENVIRONMENT_LEVELS);
  for (int32_t level = 0; level < ENVIRONMENT_LEVELS; ++level) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    cubeTextures.push(texture);
    cubeSizes.push(environmentLevelSize(level));
  }
  // Lets linear filtering blend across face edges. This is state of the whole context, not of
  // these textures.
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  for (int32_t level = 0; level < ENVIRONMENT_LEVELS; ++level) {
    allocateCube(cubeTextures.items[level], cubeSizes.items[level]);
  }
  GLuint framebuffers[2] = {0, 0};
  glGenFramebuffers(2, framebuffers);
  captureFramebuffer = framebuffers[0];
  filterFramebuffer = framebuffers[1];
  bindDefaultFramebuffer();
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  // Comes last because clearing needs both the framebuffers and the face storage.
  clearCubes(0, ENVIRONMENT_LEVELS);
}

void EnvironmentMap::clearCubes(int32_t firstLevel, int32_t endLevel) {
  for (int32_t level = firstLevel; level < endLevel; ++level) {
    uint32_t framebuffer = level == 0 ? captureFramebuffer : filterFramebuffer;
    for (const CubeFace& face : CUBE_FACES) {
      attachFace(framebuffer, face, cubeTextures.items[level]);
      glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      bindDefaultFramebuffer();
      glActiveTexture(GL_TEXTURE0);
    }
    // The clear reaches mip level 0 alone; the smaller levels are derived from it here.
    generateCubeMipmaps(cubeTextures.items[level]);
  }
}

void EnvironmentMap::capture() {
  Scene* scene = findActiveScene(captureTime);
  createTextures();
  // With no scene active at that time, level 0 keeps its content, which is black after the clear
  // in captureAndFilter.
  if (!scene) return;

  // The faces go into a fresh texture: level 0 still names the previous
  // capture, which the scene samples while it renders.
  uint32_t fresh = newCube(ENVIRONMENT_CAPTURE_SIZE);
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);

  // Graphs evaluated now resize to the face; they return at the next frame.
  const int32_t savedWidth = screenWidth;
  const int32_t savedHeight = screenHeight;
  screenWidth = ENVIRONMENT_CAPTURE_SIZE;
  screenHeight = ENVIRONMENT_CAPTURE_SIZE;
  evaluateParams(captureTime);

  float* values = EngineContext::instance().params.values.items;
  const float local = captureTime - scene->clip.start;
  for (const CubeFace& face : CUBE_FACES) {
    attachFace(captureFramebuffer, face, fresh);
    glDisable(GL_DEPTH_TEST);
    // Ninety degrees is the span of one cube face, so the six views meet without gap or overlap.
    values[kFovSlot] = 90.0f;
    writeSlots(values, kPositionSlot, capturePosition);
    writeSlots(values, kDirectionSlot, face.forward);
    // Up is the direction in which the face's t coordinate grows in GL's cube layout, hence -Y for
    // the four side faces.
    writeSlots(values, kUpSlot, face.up);
    glViewport(0, 0, screenWidth, screenHeight);
    scene->renderView(local, captureTime, 1);
  }

  screenWidth = savedWidth;
  screenHeight = savedHeight;
  // The loop left the last face's camera in the slots, so the parameters are evaluated again, now
  // with the real screen size back.
  evaluateParams(captureTime);

  // The old cube can go only after the six views are rendered. Level 0 has a new texture name from
  // here on, so a name read before the capture is stale.
  GLuint old = cubeTextures.items[0];
  glDeleteTextures(1, &old);
  cubeTextures.items[0] = fresh;
  generateCubeMipmaps(fresh);
}

// One atlas serves a whole filter run, since its largest user, level 1, still fits; the caller
// deletes it. Nearest filtering returns the stored sums unblended and needs no mip chain.
uint32_t newFilterAtlas() {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kAtlasWidth, kAtlasHeight, 0, GL_RGBA, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

void filterLevel(int32_t level, float strength, bool separate, uint32_t source, uint32_t target, uint32_t atlas,
                 uint32_t framebuffer) {
  float forwards[18], ups[18];
  for (int32_t f = 0; f < 6; ++f) {
    for (int32_t i = 0; i < 3; ++i) {
      forwards[3 * f + i] = CUBE_FACES[f].forward[i];
      ups[3 * f + i] = CUBE_FACES[f].up[i];
    }
  }
  const float roughness = static_cast<float>(level) / 10.0f;
  const int32_t size = environmentLevelSize(level);
  const float ratio = 256.0f / static_cast<float>(size);
  // The factor grows as the pixel count shrinks: a 32-pixel face has 1/64 of the pixels of a
  // 256-pixel one and gets 8 * 8 = 64 times the factor. Outside the separate mode this keeps a
  // level's total samples about constant, apart from the fivefold count at level 1.
  const float factor = ratio * ratio * strength;
  const int32_t groups = filterGroups(size, factor, roughness, separate);
  // The level's integration in one draw over the atlas; the load waits for
  // it with the window answered.
  glFlush();
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, atlas, 0);
  glViewport(0, 0, 6 * size, groups * size);
  glDisable(GL_DEPTH_TEST);
  shaderPrograms.use(PROGRAM_ENVIRONMENT_FILTER);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_CUBE_MAP, source);
  glUniform2f(LOCATION_TEXEL_SIZE, 1.0f / static_cast<float>(size), 1.0f / static_cast<float>(size));
  glUniform1f(kFilterRoughness, roughness);
  glUniform1f(kFilterSampleFactor, factor);
  glUniform1f(kFilterSeparate, separate ? 1.0f : 0.0f);
  glUniform1f(kFilterPass, 1.0f);
  glUniform1f(kFilterGroups, static_cast<float>(groups));
  glUniform3fv(kFilterAtlasForward, 6, forwards);
  glUniform3fv(kFilterAtlasUp, 6, ups);
  drawFullscreenTriangle();
  endLoadSlice();

  // Each face adds its pixels' group sums up.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, atlas);
  // The program stays current, so the size, roughness and group count set for the first pass still
  // hold.
  glUniform1f(kFilterPass, 2.0f);
  for (int32_t f = 0; f < 6; ++f) {
    // Replaces the atlas as the colour attachment before the draw samples it; reading a texture
    // while rendering into it is undefined.
    attachFace(framebuffer, CUBE_FACES[f], target);
    glViewport(0, 0, size, size);
    glUniform1f(kFilterGatherFace, static_cast<float>(f));
    drawFullscreenTriangle();
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  bindDefaultFramebuffer();
  glUseProgram(0);
}

void EnvironmentMap::filter(float strength, bool separate) {
  uint32_t sources[ENVIRONMENT_LEVELS] = {};
  for (int32_t level = 1; level < ENVIRONMENT_LEVELS; ++level) {
    // The old names are saved before the cubes below replace them. In the shared mode every level
    // reads the capture and is redrawn in place.
    sources[level] = separate ? cubeTextures.items[level] : cubeTextures.items[0];
  }
  if (separate) {
    for (int32_t level = 1; level < ENVIRONMENT_LEVELS; ++level) {
      // A level that is its own source needs a second cube to be drawn into, of the same size.
      cubeTextures.items[level] = newCube(cubeSizes.items[level]);
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    clearCubes(1, ENVIRONMENT_LEVELS);
  }

  const uint32_t atlas = newFilterAtlas();
  for (int32_t level = 1; level < ENVIRONMENT_LEVELS; ++level) {
    filterLevel(level, strength, separate, sources[level], cubeTextures.items[level], atlas, filterFramebuffer);
    // The gather draws fill mip level 0 alone, so the rest of the chain is rebuilt per level.
    generateCubeMipmaps(cubeTextures.items[level]);
  }
  GLuint atlasName = atlas;
  glDeleteTextures(1, &atlasName);

  if (separate) {
    // Level 0 is left out: it was neither a source nor replaced in this mode.
    for (int32_t level = 1; level < ENVIRONMENT_LEVELS; ++level) {
      GLuint old = sources[level];
      glDeleteTextures(1, &old);
    }
  }
}

void EnvironmentMap::captureAndFilter() {
  createTextures();
  // Makes the first capture see black, not an earlier result, where the scene samples this map.
  clearCubes(0, ENVIRONMENT_LEVELS);
  capture();
  // Takes a tenth of the samples of the next filter, which overwrites these levels after the
  // second capture.
  filter(0.02f, false);
  capture();  // sees the filtered levels wherever the scene samples this map
  filter(0.2f, false);
  // Must follow the shared filter, because each level now reads its own result from it. Level 0
  // stays the plain second capture.
  filter(0.2f, true);
}

void EnvironmentMap::bindToUnits(int32_t firstUnit) const {
  // Binds nothing before createTextures, when the count is still 0.
  for (int32_t level = 0; level < cubeTextures.count; ++level) {
    glActiveTexture(GL_TEXTURE0 + firstUnit + level);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubeTextures.items[level]);
  }
  glActiveTexture(GL_TEXTURE0);
}
