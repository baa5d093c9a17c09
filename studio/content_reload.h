// Hot reload of the show's generated content from its readable sources:
// the images (data/images, made by the image generators) and the craft
// (mesh 0, built by the craft generator from data/project/params.txt and
// data/images/hull_atlas.txt). Both run here as libraries, in-process; the
// results go into the running show's GL objects: the layers of image array
// 0 are replaced in place, the mesh is swapped for a new one with new
// buffers. A source that fails keeps the running version and hands back a
// message naming the file (and line where the generator knows it).
// Main (GL) thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace images {
class FontLibrary;
}

class ContentReload {
 public:
  ContentReload();
  ~ContentReload();

  // The image layers that `file` (a name in `imageDir`) makes: 0..2 for
  // hull_atlas.txt, 5..7 for cards.txt, none for any other name.
  static std::vector<int32_t> layersOfImageFile(const std::string& file);

  // Regenerates the layers of `file` and uploads them into image array 0.
  // False with `error` when the file does not generate or the running
  // array does not hold the show's layers (nothing is uploaded then).
  bool reloadImages(const std::string& imageDir, const std::string& file, std::string& error);

  // Builds the craft from the two sources and swaps it in as mesh 0 when
  // its bytes differ from the running one's (`changed`). False with `error`
  // when the sources do not build or the result does not read against the
  // running parameters.
  bool reloadMesh(const std::string& paramsPath, const std::string& atlasPath, bool& changed, std::string& error);

  // The bytes of the running mesh file after a reload (empty before: the
  // running mesh is meshes.dat's).
  const std::vector<uint8_t>& meshBytes() const { return meshBytes_; }
  // A hash of image layers 0..2 once they differ from what the show
  // loaded, else 0 (the environment maps capture the textured craft).
  uint64_t hullLayerHash() const { return hullHash_ == loadedHullHash_ ? 0 : hullHash_; }

 private:
  std::unique_ptr<images::FontLibrary> fonts_;
  std::vector<uint8_t> meshBytes_;
  uint64_t hullHash_ = 0, loadedHullHash_ = 0;
};
