// The mesh processing operations on the engine context's ParamTable.
#include "core/engine_context.h"
#include "mesh/mesh_processing.h"

Mat4 nodeLocalTransform(const MeshNode& node) {
  return nodeLocalTransform(node, EngineContext::instance().params.values.items);
}

void buildPosePalette(const Skeleton& skeleton, DynArray<Mat4>& palette) {
  buildPosePalette(skeleton, EngineContext::instance().params.values.items, palette);
}
