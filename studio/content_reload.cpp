// Regenerating the images and the craft in-process and putting them into
// the running show's texture array and mesh list.
#include "studio/content_reload.h"

#include <algorithm>
#include <exception>

#include "core/engine_context.h"
#include "core/heap.h"
#include "gl/gl_entry_table.h"
#include "mesh/mesh.h"
#include "mesh/mesh_reader.h"
#include "mesh/node_buffers.h"
#include "seam/files.h"
#include "seam/window.h"
#include "render/image_array.h"
#include "devkit/environment_cache.h"
#include "tools/images/layers.h"
#include "tools/mesh_tool/craft.h"

namespace {
// Rebuilds the hull and card images or the craft mesh from their sources and puts the result into
// the live GL objects. Both paths do the work that can fail first and touch the running texture or
// mesh list only afterwards, so an error return leaves the show's content as it was. The class
// remembers the hashes of the hull layers and the bytes of the last mesh taken, to tell whether
// the content has really changed.
constexpr int32_t kShowImageArray = 0;

// The show never deletes a vertex array, so its entry table (fixed for
// every driver the show runs on) does not hold this one.
void deleteVertexArray(GLuint name) {
  // Looked up once, on the first call; without an entry the call does nothing.
  static const auto entry =
      reinterpret_cast<PFNGLDELETEVERTEXARRAYSPROC>(platformGetProcAddress("glDeleteVertexArrays"));
  if (entry) entry(1, &name);
}

void releaseJoint(Joint& joint) {
  // Depth first: the children sit inside the block deleted next, so their own blocks must go
  // before it.
  for (uint32_t c = 0; c < joint.childCount; ++c) releaseJoint(joint.children[c]);
  delete[] joint.children;
  joint.children = nullptr;
}

// The node's GL objects and child blocks; the caller deletes the node.
void releaseNode(MeshNode& node) {
  for (uint32_t c = 0; c < node.childCount; ++c) releaseNode(node.children[c]);
  delete[] node.children;
  node.children = nullptr;
  if (node.bufferCount > 0) glDeleteBuffers(node.bufferCount, node.buffers);
  if (node.vertexArray) deleteVertexArray(node.vertexArray);
}

void releaseMesh(Mesh* mesh) {
  // Root nodes and root joints are items of the mesh's own arrays, so only what hangs below them
  // and their GL objects are released here, before the mesh itself goes.
  for (int32_t i = 0; i < mesh->nodes.count; ++i) releaseNode(mesh->nodes.items[i]);
  for (int32_t s = 0; s < mesh->skeletons.count; ++s)
    for (int32_t r = 0; r < mesh->skeletons.items[s].roots.count; ++r)
      releaseJoint(mesh->skeletons.items[s].roots.items[r]);
  delete mesh;
}

std::vector<uint8_t> runningMeshFile() {
  size_t size = 0;
  uint8_t* bytes = platformReadFile("meshes.dat", &size);
  if (!bytes) return {};
  // Copied so that the block from platformReadFile can go back through heapFree at once.
  std::vector<uint8_t> out(bytes, bytes + size);
  heapFree(bytes);
  return out;
}

uint64_t hashLayers(const std::vector<std::vector<uint8_t>>& layers) {
  InputHash hash;
  for (const std::vector<uint8_t>& l : layers) hash.add(l.data(), l.size());
  return hash.value;
}
}  // namespace

ContentReload::ContentReload() = default;
ContentReload::~ContentReload() = default;

std::vector<int32_t> ContentReload::layersOfImageFile(const std::string& file) {
  if (file == "hull_atlas.txt") return {0, 1, 2};
  if (file == "cards.txt") return {5, 6, 7};
  return {};
}

bool ContentReload::reloadImages(const std::string& imageDir, const std::string& file, std::string& error) {
  const std::vector<int32_t> layers = layersOfImageFile(file);
  // A file that makes no layers is not an error: nothing is done and the caller sees success.
  if (layers.empty()) return true;
  EngineContext& context = EngineContext::instance();
  if (context.imageArrayCount() <= kShowImageArray) {
    error = imageDir + "/" + file + ": the running show has no image array";
    return false;
  }
  ImageArray& array = *context.imageArrays.items[kShowImageArray];
  // The uploads below use the array's own size with pixels generated at the fixed size, so the two
  // must agree, or GL would read past the end of the pixel buffers.
  if (array.layerCount != images::kLayerCount || array.width != images::kWidth || array.height != images::kHeight) {
    error = imageDir + "/" + file + ": the running image array is not the show's " +
            std::to_string(images::kLayerCount) + " layers of " + std::to_string(images::kWidth) + "x" +
            std::to_string(images::kHeight);
    return false;
  }
  images::LayerSet generated;
  try {
    // Made at the first reload and kept, so later reloads use the same library.
    if (!fonts_) fonts_ = std::make_unique<images::FontLibrary>();
    if (file == "hull_atlas.txt") {
      images::generateHullLayers(imageDir, *fonts_, generated);
    } else {
      images::generateCardLayers(imageDir, *fonts_, generated);
    }
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  std::vector<std::vector<uint8_t>> pixels;
  // Layers are picked by their number in the array: cards.txt takes 5, 6 and 7. The same numbers
  // are the upload targets below.
  for (int32_t layer : layers) pixels.push_back(images::toRgba8(generated[static_cast<size_t>(layer)]));

  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, array.texture);
  // Must come before the upload, which overwrites the only copy of the loaded pixels this function
  // can read. Zero means not read yet.
  if (layers[0] == 0 && loadedHullHash_ == 0) {
    // What the show loaded, once: an edit undone later keeps the
    // environment maps' key.
    std::vector<uint8_t> loaded(static_cast<size_t>(array.width) * array.height * 4 * array.layerCount);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA, GL_UNSIGNED_BYTE, loaded.data());
    // All layers come back in one block, one after another, so layer 1 starts at layerBytes and
    // ends at 2 * layerBytes.
    const size_t layerBytes = loaded.size() / static_cast<size_t>(array.layerCount);
    std::vector<std::vector<uint8_t>> hull;
    for (size_t l = 0; l < 3; ++l)
      hull.emplace_back(loaded.begin() + static_cast<ptrdiff_t>(l * layerBytes),
                        loaded.begin() + static_cast<ptrdiff_t>((l + 1) * layerBytes));
    // Setting both makes hullLayerHash() give 0 until the new layers are hashed below.
    loadedHullHash_ = hullHash_ = hashLayers(hull);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (size_t i = 0; i < layers.size(); ++i)
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layers[i], array.width, array.height, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                    pixels[i].data());
  // The upload writes level 0 only; without this the smaller levels would still show the old
  // picture.
  glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  // Comparable with the loaded hash because both run over layers 0, 1 and 2 in that order as
  // four-byte RGBA pixels.
  if (layers[0] == 0) hullHash_ = hashLayers(pixels);
  return true;
}

bool ContentReload::reloadMesh(const std::string& paramsPath, const std::string& atlasPath, bool& changed,
                               std::string& error) {
  changed = false;
  CraftSources sources;
  MeshRecord craft;
  if (!sources.readParams(paramsPath, error) || !sources.readAtlas(atlasPath, error)) return false;
  if (!buildCraft(sources, craft, error)) {
    error = paramsPath + ", " + atlasPath + ": " + error;
    return false;
  }
  MeshFileWriter writer;
  writer.writeFile({craft});
  std::vector<uint8_t> bytes = writer.bytes();
  // Until a reload has been taken, the comparison is with meshes.dat. Equal bytes return before
  // any GL object is made, with changed still false.
  if (bytes == (meshBytes_.empty() ? runningMeshFile() : meshBytes_)) return true;

  EngineContext& context = EngineContext::instance();
  DynArray<Mesh*> fresh;
  const MeshFileReport report = readMeshFile(bytes.data(), bytes.size(), context.params, createNodeBuffers, fresh);
  // Leaves no vertex array bound, so a later index buffer binding cannot end up in one of the new
  // nodes.
  glBindVertexArray(0);
  // An incomplete read may still have produced meshes, so all of them are released before giving
  // up; the running mesh has not been touched yet.
  if (!report.complete || fresh.count != 1) {
    for (int32_t i = 0; i < fresh.count; ++i) releaseMesh(fresh.items[i]);
    error = paramsPath + ": the craft does not read against the running parameters (restart to take it)";
    return false;
  }
  if (context.meshes.count == 0) {
    context.meshes.push(fresh.items[0]);
  } else {
    releaseMesh(context.meshes.items[0]);
    // Replaced in its slot, so the other meshes keep their indices.
    context.meshes.items[0] = fresh.items[0];
  }
  // Stored only after the swap: had a failed read been stored, the same sources would next time
  // pass as unchanged.
  meshBytes_ = std::move(bytes);
  changed = true;
  return true;
}
