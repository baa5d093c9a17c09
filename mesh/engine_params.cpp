// The mesh processing operations on the engine context's ParamTable.
#include "core/engine_context.h"
#include "mesh/mesh_processing.h"

Mat4 nodeLocalTransform(const MeshNode& node) {
  return nodeLocalTransform(node, EngineContext::instance().params.values.items);
}

DynArray<Mat4> buildPosePalette(const Skeleton& skeleton) {
  return buildPosePalette(skeleton, EngineContext::instance().params.values.items);
}
