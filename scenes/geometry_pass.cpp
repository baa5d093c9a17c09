// The mesh pass of GeometryScene: the mesh of link 9 rasterized with the
// program of link 10 into the G-buffer the scene program has just marched,
// depth tested (GL_LESS) against the marched depth so that meshes and
// raymarched surfaces hide each other. Links that name nothing, or an entry
// that does not exist, skip the pass (mesh), the binding (image array) or
// the node (skeleton) instead of reading past a list.
#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "gl/gl_entry_table.h"
#include "mesh/matrix.h"
#include "mesh/mesh.h"
#include "mesh/mesh_processing.h"
#include "mesh/node_buffers.h"
#include "render/image_array.h"
#include "scenes/geometry_scene.h"
#include "shaders/shader_program_table.h"
#include "shaders/uniform_bindings.h"
#include "shaders/uniform_locations.h"
#include "timeline/camera.h"

namespace {
constexpr int32_t kTimeLocation = LOCATION_TIME;
constexpr int32_t kProjectionLocation = LOCATION_PROJECTION;
constexpr int32_t kBindShapeLocation = LOCATION_BIND_SHAPE;
constexpr int32_t kPaletteLocation = LOCATION_JOINT_PALETTE;

void bindMeshImages(int32_t arrayIndex) {
  EngineContext& context = EngineContext::instance();
  glActiveTexture(GL_TEXTURE0);
  bool exists = arrayIndex >= 0 && arrayIndex < context.imageArrayCount();
  glBindTexture(GL_TEXTURE_2D_ARRAY, exists ? imageArrayTexture(arrayIndex) : 0);
}
}  // namespace

void GeometryScene::drawGeometry(float, float, int32_t) {
  EngineContext& context = EngineContext::instance();
  const int32_t meshIndex = clip.linkValue(LINK_MESH, 0);
  const int32_t program = clip.linkValue(LINK_MESH_PROGRAM, 0);
  if (namesNothing(meshIndex) || namesNothing(program)) return;
  if (meshIndex >= context.meshes.count) return;
  Mesh& mesh = *context.mesh(meshIndex);

  shaderPrograms.use(program);
  applyParamBindings(program);
  if (hasUniform(program, LOCATION_FRAME_INDEX)) glUniform1i(LOCATION_FRAME_INDEX, frameIndex);
  glUniform1f(kTimeLocation, demoTime);  // global demo time, not the scene's local time
  if (hasUniform(program, LOCATION_TEXEL_SIZE)) {
    glUniform2f(LOCATION_TEXEL_SIZE, 1.0f / static_cast<float>(screenWidth), 1.0f / static_cast<float>(screenHeight));
  }
  bindMeshImages(clip.linkValue(LINK_IMAGE_ARRAY, 0));
  float projection[16];
  projectionMatrix(projection);
  glUniformMatrix4fv(kProjectionLocation, 1, GL_FALSE, projection);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  const bool skins = hasUniform(program, kBindShapeLocation) && hasUniform(program, kPaletteLocation);
  const Mat4 identity = identityMatrix(1.0f);
  for (int32_t i = 0; i < mesh.nodeCount; ++i) {
    const MeshNode& node = *mesh.node(i);
    if (node.skeletonIndex != NoIndex) {
      const Skeleton* skeleton = mesh.skeletonOf(node);
      if (!skeleton) continue;  // names no skeleton of this mesh
      // One palette for every skinned node and frame: its storage is reused.
      static DynArray<Mat4> palette(0);
      buildPosePalette(*skeleton, palette);
      if (skins) {
        glUniformMatrix4fv(kBindShapeLocation, 1, GL_FALSE, node.bindShapeMatrix.m);
        glUniformMatrix4fv(kPaletteLocation, palette.count, GL_FALSE, palette.items[0].m);
      }
    }
    drawNodeTree(node, identity);
  }
  glDisable(GL_DEPTH_TEST);
}
