// The load-time sequence, in its fixed order. The environment maps capture
// the scenes, so it runs after every scene's precalc; the warm-up renders
// make the driver compile and allocate everything the first frames need
// while the loading screen is still up.
#include "app/load_sequence.h"

#include "app/load_steps.h"
#include "app/load_tables.h"
#include "core/load_progress.h"
#include "core/engine_context.h"
#include "gl/gl_entry_table.h"
#include "render/environment_map.h"
#include "seam/window.h"
#include "text/text_layers.h"
#include "timeline/scene.h"

namespace {
// Writes the new texture's name through the reference into the caller's field and leaves the
// texture bound, so the caller unbinds it when done. The null data pointer allocates storage with
// undefined contents.
void createImage(uint32_t& name, GLint internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  name = texture;
  glBindTexture(GL_TEXTURE_2D, texture);
  // Only level 0 is allocated, so the default mipmapped minifying filter would leave the texture
  // incomplete, and an integer format such as R32I allows nearest filtering only.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GL_MIRRORED_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, nullptr);
}
}  // namespace

void createSharedImages() {
  EngineContext& context = EngineContext::instance();
  // One field stands for both images, since they are created together; a second call then returns
  // without replacing the textures.
  if (context.scratchImage != 0) return;
  createImage(context.scratchImage, GL_RGBA32F, 128, 128, GL_RGBA, GL_FLOAT);
  createImage(context.tileCounterImage, GL_R32I, 512, 256, GL_RED_INTEGER, GL_INT);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void setUpLoadSequence() {
  EngineContext& context = EngineContext::instance();
  // Late swaps tear instead of waiting a whole refresh.
  platformSetSwapInterval(-1);

  // The blank map is not added to the context's list, so the loops over that list neither create
  // its textures nor capture it; its textures are made right here.
  context.blankEnvironmentMap = new EnvironmentMap();
  context.blankEnvironmentMap->createTextures();
  for (int32_t i = 0; i < environmentMapTableCount; ++i) {
    EnvironmentMap* map = new EnvironmentMap();
    context.addEnvironmentMap(map);
    map->setCapture(environmentMapTable[i].captureTime, environmentMapTable[i].capturePosition);
  }

  createSharedImages();
}

void loadTextLayers() {
  EngineContext& context = EngineContext::instance();
  for (int32_t i = 0; i < textItemTableCount; ++i) {
    context.addTextItem(const_cast<TextItem*>(&textItemTable[i]));
  }
  buildTextLayers();
}

void createEnvironmentMapTextures() {
  EngineContext& context = EngineContext::instance();
  for (int32_t i = 0; i < context.environmentMapCount(); ++i) context.environmentMap(i)->createTextures();
}

void loadEnvironmentMaps(const LoadOptions& options) {
  EngineContext& context = EngineContext::instance();
  // Textures for all the maps come first, so a restore callback is also handed a map whose
  // textures exist.
  createEnvironmentMapTextures();
  for (int32_t i = 0; i < context.environmentMapCount(); ++i) {
    EnvironmentMap& map = *context.environmentMap(i);
    // A map is captured when there is no restore callback or when the callback returns false. Only
    // a fresh capture reaches the store callback; a restored map is not stored again.
    if (!options.restoreEnvironmentMap || !options.restoreEnvironmentMap(map, i)) {
      map.captureAndFilter();
      if (options.storeEnvironmentMap) options.storeEnvironmentMap(map, i);
    }
    advanceLoading();
  }
}

void warmUpScenes(const LoadOptions& options) {
  EngineContext& context = EngineContext::instance();
  for (int32_t i = 0; i < context.scenes.count; ++i) {
    Scene* scene = context.scenes.items[i];
    // The option is tested in the loop condition, so switching it off skips the renders but keeps
    // the step below; the bar still reaches its total.
    for (int32_t r = 0; options.warmUp && r < WARM_UP_RENDERS; ++r) scene->renderFrame(0.0f, 0.0f);
    advanceLoading();
  }
}

// Starts at the set-up row, so the music, shader and timeline rows must have run before.
void runLoadSequence(const LoadOptions& options) { runLoadSteps(LOAD_SEQUENCE_SET_UP, LOAD_STEP_COUNT, options); }
