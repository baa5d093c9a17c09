// One frame of a geometry scene: the camera shake, the scene graph around
// the mesh pass (renderView, also used once per cube face by the
// environment map capture) and the post graph that ends on screen.
#include <cmath>

#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "gl/gl_entry_table.h"
#include "render/framebuffer.h"
#include "render/environment_map.h"
#include "render/image_array.h"
#include "render/render_graph.h"
#include "scenes/camera_shake.h"
#include "scenes/geometry_scene.h"
#include "scenes/scene_graphs.h"
#include "shaders/shader_program_table.h"
#include "shaders/uniform_bindings.h"
#include "shaders/uniform_locations.h"
#include "timeline/camera_cut.h"
#include "timeline/param_slots.h"

namespace {
constexpr int32_t kOverlaySelectorSlot = SLOT_OVERLAY_LAYER;
constexpr int32_t kOverlaySwitchSlot = SLOT_OVERLAY_FROM_IMAGES;
// Three arrays of eight vec2 for the final composite: (location, slot).
const int32_t kCompositeArrays[3][2] = {{LOCATION_COMPOSITE_PAIRS_900, SLOT_POST_PAIRS900},
                                        {LOCATION_COMPOSITE_PAIRS_910, SLOT_POST_PAIRS910},
                                        {LOCATION_COMPOSITE_PAIRS_920, SLOT_POST_PAIRS920}};
// The previous frame's camera for the motion blur: (location, slot).
const int32_t kPreviousCamera[3][2] = {{LOCATION_PREVIOUS_CAMERA_POSITION, SLOT_CAMERA_POSITION},
                                       {LOCATION_PREVIOUS_CAMERA_DIRECTION, SLOT_CAMERA_DIRECTION},
                                       {LOCATION_PREVIOUS_CAMERA_UP, SLOT_CAMERA_UP}};

constexpr int32_t kTimeLocation = LOCATION_TIME;
constexpr int32_t kCapturePositionLocation = LOCATION_CAPTURE_POSITION;
constexpr int32_t kEnvironmentFirstUnit = 10;
constexpr int32_t kTextLayerUnit = 7;
constexpr int32_t kTextLayerUnitAgain = 30;
constexpr int32_t kOverlayUnit = 31;

void bindTextLayers(int32_t unit) {
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D_ARRAY, EngineContext::instance().textLayerTexture);
}
}  // namespace

int32_t overlayImageArrayIndex(float selector, int32_t count) {
  if (count <= 0) return -1;
  // Nearest integer, ties to even (the default rounding mode).
  int32_t n = static_cast<int32_t>(std::nearbyint(selector));
  int32_t index = n % count;  // takes the sign of n
  return index < 0 ? -1 : index;
}

void bindOverlayImageArray() {
  EngineContext& context = EngineContext::instance();
  const float* values = context.params.values.items;
  if (!(values[kOverlaySwitchSlot] > 0.5f)) return;
  int32_t index = overlayImageArrayIndex(values[kOverlaySelectorSlot], context.imageArrayCount());
  if (index < 0) return;
  glActiveTexture(GL_TEXTURE0 + kOverlayUnit);
  glBindTexture(GL_TEXTURE_2D_ARRAY, imageArrayTexture(index));
}

void PostProcessedScene::shakeCamera() { shakeCameraSlots(EngineContext::instance().params.values.items, demoTime); }

void PostProcessedScene::renderFrame(float local, float global) {
  EngineContext& context = EngineContext::instance();
  RenderGraph& post = *context.postGraph;
  shakeCamera();
  // At a cut the previous frame's camera belongs to another shot: the
  // motion blur, the temporal reprojection and the particles see none.
  if (cameraCut) usePresentCameraAsPrevious(context.params);
  bindDefaultFramebuffer();
  post.beginFrame();
  renderView(local, global, 0);
  bindOverlayImageArray();

  float* values = context.params.values.items;
  float* previous = context.params.previousValues.items;
  post.setNodeUniform1f(POST_NODE_COMPOSITE, kTimeLocation, local);
  for (const auto& array : kCompositeArrays) {
    post.setNodeUniform2fv(POST_NODE_COMPOSITE, array[0], 8, values + array[1]);
  }
  for (const auto& camera : kPreviousCamera) {
    post.setNodeUniform3fv(POST_NODE_MOTION_BLUR, camera[0], 1, previous + camera[1]);
  }
  post.setNodeUniform1f(POST_NODE_CHROMATIC, kTimeLocation, local);
  post.render(local, 1, ALL_NODES);
}

void DeferredScene::renderView(float local, float global, int32_t offscreen) {
  RenderGraph& graph = *EngineContext::instance().sceneGraph;
  graph.syncSize();
  glViewport(0, 0, screenWidth, screenHeight);
  glClearDepth(1.0);
  if (namesNothing(sceneProgram)) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  beginScenePasses(local, global, offscreen);
  graph.node(SCENE_NODE_GBUFFER)->beginPass();
  drawGeometry(local, global, offscreen);
  graph.node(SCENE_NODE_GBUFFER)->endPass();
  bindOverlayImageArray();
  graph.render(local, SCENE_NODE_OCCLUSION, ALL_NODES);
}

void DeferredScene::beginScenePasses(float local, float, int32_t offscreen) {
  EngineContext& context = EngineContext::instance();
  RenderGraph& graph = *context.sceneGraph;
  const int32_t p = sceneProgram;
  glViewport(0, 0, screenWidth, screenHeight);
  shaderPrograms.use(p);
  glUniform1f(kTimeLocation, local);
  if (hasUniform(p, LOCATION_FRAME_INDEX)) glUniform1i(LOCATION_FRAME_INDEX, frameIndex);
  if (hasUniform(p, LOCATION_PASS_VALUE)) glUniform1f(LOCATION_PASS_VALUE, offscreen != 0 ? 1.0f : 0.0f);
  bindTextLayers(kTextLayerUnit);
  glActiveTexture(GL_TEXTURE0);
  applyParamBindings(p);

  // A link outside the list selects the blank map; the capture position then keeps
  // whatever it held.
  EnvironmentMap* map = context.environmentMap(clip.linkValue(LINK_ENVIRONMENT_MAP, 0));
  if (map) {
    map->bindToUnits(kEnvironmentFirstUnit);
    glUniform3fv(kCapturePositionLocation, 1, map->capturePosition);
  } else {
    context.blankEnvironmentMap->bindToUnits(kEnvironmentFirstUnit);
  }

  bindTextLayers(kTextLayerUnitAgain);
  glBindImageTexture(0, context.scratchImage, 0, GL_FALSE, 0, GL_READ_WRITE, GL_RGBA32F);
  glBindImageTexture(1, context.tileCounterImage, 0, GL_FALSE, 0, GL_READ_WRITE, GL_R32I);
  for (int32_t node : SCENE_PROGRAM_NODES) graph.setNodeProgram(node, p);

  glClearColor(1.0f, 1.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  graph.beginFrame();
  graph.render(local, SCENE_NODE_COARSE, SCENE_NODE_OCCLUSION);
}
