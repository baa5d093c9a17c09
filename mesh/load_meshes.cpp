// loadMeshes: the file, the engine context and the reader brought together.
#include "mesh/load_meshes.h"

#include <cstdio>

#include "core/engine_context.h"
#include "core/heap.h"
#include "mesh/mesh_reader.h"
#include "mesh/node_buffers.h"
#include "seam/files.h"
#include "seam/window.h"

void describeMeshDamage(const MeshFileReport& report, int64_t drawnTriangles, char* line, size_t size) {
  // Skeletons follow all nodes in the file, so damage anywhere before them
  // leaves every skinned node undrawable: the warning counts what is drawn.
  const char* cause = report.nonFinite  ? "meshes.dat holds a number that is not finite (NaN or infinity)"
                      : report.cutShort ? "meshes.dat is cut short"
                                        : "meshes.dat is damaged";
  if (drawnTriangles == 0) {
    std::snprintf(line, size, "%s: none of it is drawn", cause);
  } else {
    std::snprintf(line, size, "%s: only the %lld triangle%s read before the damage %s drawn", cause,
                  static_cast<long long>(drawnTriangles), drawnTriangles == 1 ? "" : "s",
                  drawnTriangles == 1 ? "is" : "are");
  }
}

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
  if (report.complete) return;
  char line[192];
  describeMeshDamage(report, drawableTriangles(context.meshes), line, sizeof line);
  platformShowWarning(line);
}
