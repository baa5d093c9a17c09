// Environment maps kept on disk between starts, keyed by a hash of what
// they are made from: every shader stage text, the project's streams, the
// mesh file, the picture size and the capture table. A map whose key has a
// file is restored from it (level 0 of every face of the eleven cube maps,
// the mip chains generated again, as after a capture) instead of captured.
// Only what the capture sees is in the key: an edit of a post-processing
// text or parameter keeps the maps. Shared by the frame renderer, the video
// export, the studio and the tests that load the whole show, in one folder
// of the build (ENVIRONMENT_CACHE_DIR); the show itself always captures.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class EnvironmentMap;
struct LoadOptions;

// 64-bit FNV-1a, fed piece by piece.
struct InputHash {
  uint64_t value = 1469598103934665603ull;
  void add(const void* data, size_t size);
  void addText(const char* text);
};

// The programs an environment capture runs: the filter, the mesh,
// the scene programs and every program of the scene graph.
std::vector<int32_t> captureProgramList();

// The key of the running show's environment maps: the stage texts of the
// capture programs (the program table's, or `stageTexts` with one text per
// stage of the table when given), the scenes' ranges and links, the
// parameter values at each capture time except the slots that only other
// programs read, meshes.dat from the working directory (or `meshFile`, the
// bytes of the mesh running in its place), `imageHash` when it is not 0
// (image layers that differ from the loaded ones), the picture size and the
// capture table. Evaluates the parameters at the capture times.
uint64_t environmentInputKey(const std::vector<std::string>* stageTexts = nullptr,
                             const std::vector<uint8_t>* meshFile = nullptr, uint64_t imageHash = 0);

class EnvironmentCache {
 public:
  // Files kept per map: the suite's picture sizes (studio, end-to-end test,
  // video tests, the frame renderer's default) and a branch or two live side
  // by side without pushing each other out.
  static constexpr size_t kKeptFiles = 8;
  // Files go to `dir` (made when missing); an empty dir turns the cache off.
  explicit EnvironmentCache(std::string dir = "") : dir_(std::move(dir)) {}
  std::string path(uint64_t key, int32_t index) const;
  bool restore(EnvironmentMap& map, uint64_t key, int32_t index) const;
  bool store(const EnvironmentMap& map, uint64_t key, int32_t index) const;
  bool enabled() const { return !dir_.empty(); }
  const std::string& dir() const { return dir_; }

 private:
  // Drops the oldest files of map `index` beyond a few, never `kept`.
  void pruneOthers(int32_t index, const std::string& kept) const;
  std::string dir_;
};

// The build's cache folder, shared by every tool and test.
const char* defaultEnvironmentCacheDir();

// Makes the load sequence of `options` restore its maps from `cache` and
// store the ones it captures there (with the cache off, it always captures).
// The key is taken when the first map asks, once the scenes and their graph
// exist.
void useEnvironmentCache(LoadOptions& options, const EnvironmentCache& cache);
// The key taken by the last such load (0 before one).
uint64_t environmentLoadKey();
// Whether the last load restored every map from the cache.
bool environmentMapsFromCache();
