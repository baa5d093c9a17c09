// loadMeshes: the file, the engine context and the reader brought together.
#include "mesh/load_meshes.h"

#include "core/engine_context.h"
#include "core/heap.h"
#include "mesh/mesh_reader.h"
#include "mesh/node_buffers.h"
#include "seam/files.h"
#include "seam/window.h"

void loadMeshes() {
  size_t size = 0;
  uint8_t* bytes = platformReadFile("meshes.dat", &size);
  if (!bytes) {
    platformShowWarning("cannot read meshes.dat: the show plays without its meshes");
    return;
  }
  EngineContext& context = EngineContext::instance();
  const MeshFileReport report = readMeshFile(bytes, size, context.params, createNodeBuffers, context.meshes);
  heapFree(bytes);
  if (!report.complete) platformShowWarning("meshes.dat is damaged or cut short: only its complete parts are drawn");
}
