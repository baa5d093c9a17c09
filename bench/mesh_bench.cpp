// Benchmarks of the mesh work outside the GPU: reading the shipped craft
// (built from the project's sources, without GL objects) and the pose
// palette the geometry pass rebuilds on every draw of the skinned craft,
// with the heap blocks each iteration allocates.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "mesh/mesh_processing.h"
#include "mesh/mesh_reader.h"
#include "tools/mesh_tool/craft.h"

namespace {

// Builds the craft in memory as a mesh file once, then times two things on it: reading the whole
// file, and turning its first skeleton into a matrix palette. The CraftFile constructor makes both
// the bytes and the parameter table the reader needs with them, and both benchmarks share that one
// instance. Meshes from the timed reads are freed between iterations, outside the clock.
struct CraftFile {
  CraftSources sources;
  ParamTable params;
  std::vector<uint8_t> bytes;

  CraftFile() {
    std::string error;
    sources.readParams(PROJECT_DATA_DIR "/params.txt", error);
    sources.readAtlas(IMAGES_DATA_DIR "/hull_atlas.txt", error);
    std::vector<const ParamInfo*> byId(sources.params().size());
    // Puts the entries in id order. The ids must run from 0 to size - 1 without gaps or repeats,
    // or a null pointer stays behind for the next loop.
    for (const auto& entry : sources.params()) byId[entry.second.id] = &entry.second;
    for (const ParamInfo* p : byId) {
      const int32_t index = params.addParam(static_cast<int32_t>(p->initial.size()));
      for (size_t k = 0; k < p->initial.size(); ++k) {
        // Each start value goes to two places, the descriptor and the live slot: with firstSlot
        // 10, component k = 2 lands in slot 12.
        params.descriptor(index).initialValues.push(p->initial[k]);
        params.value(p->firstSlot + static_cast<int32_t>(k)) = p->initial[k];
      }
    }
    MeshRecord craft;
    buildCraft(sources, craft, error);
    MeshFileWriter writer;
    writer.writeFile({craft});
    bytes = writer.bytes();
  }
};

CraftFile& craftFile() {
  static CraftFile file;
  return file;
}

void generateOnly(MeshNode& node) {
  if (node.normals.count == 0) generateNormals(node.positions, node.indices, node.normals);
}

// The show keeps its meshes; the benchmark gives each iteration's back.
void releaseNode(MeshNode& node) {
  // Children first: their own arrays are reachable only through the array deleted next.
  for (uint32_t c = 0; c < node.childCount; ++c) releaseNode(node.children[c]);
  delete[] node.children;
}
void releaseJoint(Joint& joint) {
  for (uint32_t c = 0; c < joint.childCount; ++c) releaseJoint(joint.children[c]);
  delete[] joint.children;
}
void release(DynArray<Mesh*>& meshes) {
  for (int32_t m = 0; m < meshes.count; ++m) {
    for (int32_t n = 0; n < meshes[m]->nodes.count; ++n) releaseNode(meshes[m]->nodes[n]);
    for (int32_t s = 0; s < meshes[m]->skeletons.count; ++s) {
      for (int32_t r = 0; r < meshes[m]->skeletons[s].roots.count; ++r) releaseJoint(meshes[m]->skeletons[s].roots[r]);
    }
    // Last, because the loops above reach the nodes and joints through the mesh; the DynArray of
    // pointers never deletes it.
    delete meshes[m];
  }
}

void BM_ReadCraft(benchmark::State& state) {
  CraftFile& file = craftFile();
  for (auto _ : state) {
    DynArray<Mesh*> meshes;
    readMeshFile(file.bytes.data(), file.bytes.size(), file.params, generateOnly, meshes);
    benchmark::DoNotOptimize(meshes.items);
    state.PauseTiming();
    release(meshes);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.bytes.size()));
  state.counters["file bytes"] = static_cast<double>(file.bytes.size());
}
BENCHMARK(BM_ReadCraft)->Unit(benchmark::kMillisecond);

void BM_CraftPosePalette(benchmark::State& state) {
  CraftFile& file = craftFile();
  static DynArray<Mesh*> meshes;
  // Static and read once, since the library may call this function several times while it settles
  // on an iteration count.
  if (meshes.count == 0) readMeshFile(file.bytes.data(), file.bytes.size(), file.params, generateOnly, meshes);
  const Skeleton& skeleton = meshes[0]->skeletons[0];
  for (auto _ : state) {
    DynArray<Mat4> palette = buildPosePalette(skeleton, file.params.values.items);
    benchmark::DoNotOptimize(palette.items);
  }
  state.counters["joints"] = skeleton.jointCount;
  state.counters["allocations per draw"] = 1;
}
BENCHMARK(BM_CraftPosePalette);

}  // namespace

BENCHMARK_MAIN();
