// Cache files: "LUMENV1\n", the key, then for each of the eleven levels its
// face size and six faces of RGBA32F texels. A file of any other length or
// with other sizes is not used. Each process writes its own temporary file
// and renames it into place, so tests that store at once never mix; the
// folder keeps the few newest files of each map.
#include "devkit/environment_cache.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/demo_globals.h"
#include "gl/gl_entry_table.h"
#include "app/load_sequence.h"
#include "app/load_tables.h"
#include "seam/files.h"
#include "core/engine_context.h"
#include "core/heap.h"
#include "render/environment_map.h"
#include "render/render_graph.h"
#include "shaders/binding_table.h"
#include "shaders/shader_program_table.h"
#include "timeline/clip.h"
#include "timeline/scene.h"
#include "timeline/track_eval.h"

namespace {
// Eight characters with no terminating zero, so `sizeof kMagic` is exactly what store writes and
// restore compares. A change of file layout needs a new text here, or files of the old layout
// would still pass this test.
constexpr char kMagic[8] = {'L', 'U', 'M', 'E', 'N', 'V', '1', '\n'};

// Bytes of one RGBA32F face, widened to size_t before multiplying: a size of 128 gives 128 * 128 *
// 16 = 262144.
size_t faceBytes(int32_t size) { return static_cast<size_t>(size) * static_cast<size_t>(size) * 4 * sizeof(float); }
}  // namespace

// Xor, then multiply, one byte at a time (the FNV-1a step), so the result depends on the order of
// the calls. Lengths are not mixed in: adding "ab" and then "c" equals adding "abc".
void InputHash::add(const void* data, size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    value ^= bytes[i];
    value *= 1099511628211ull;
  }
}

// The terminating zero is hashed too and separates consecutive texts: "ab", "c" and "a", "bc" give
// different values.
void InputHash::addText(const char* text) { add(text, std::strlen(text) + 1); }

// The set drops duplicates and sorts, so the order of the graph's nodes does not affect the key.
// Without a scene graph the four fixed programs remain.
std::vector<int32_t> captureProgramList() {
  std::set<int32_t> programs = {PROGRAM_ENVIRONMENT_FILTER, PROGRAM_MESH, PROGRAM_SCENE_HALL, PROGRAM_SCENE_LATTICE};
  if (RenderGraph* graph = EngineContext::instance().sceneGraph)
    for (int32_t n = 0; n < graph->nodeCount(); ++n) programs.insert(graph->node(n)->programIndex());
  return std::vector<int32_t>(programs.begin(), programs.end());
}

// Needs the project loaded, since it reads scenes, parameters and the scene graph from the
// context. A null `stageTexts` means the built-in sources, a null `meshFile` the file on disk. It
// evaluates the parameters at each map's capture time and does not put the earlier values back, so
// a caller that needs another time must evaluate again.
uint64_t environmentInputKey(const std::vector<std::string>* stageTexts, const std::vector<uint8_t>* meshFile,
                             uint64_t imageHash) {
  InputHash hash;
  const std::vector<int32_t> programs = captureProgramList();
  for (int32_t p : programs) {
    const int32_t first = ShaderProgramTable::firstStage(p);
    for (int32_t s = first; s < first + ShaderProgramTable::stageCounts[p]; ++s)
      hash.addText(stageTexts ? (*stageTexts)[static_cast<size_t>(s)].c_str() : ShaderProgramTable::stages[s].source);
  }
  EngineContext& context = EngineContext::instance();
  for (int32_t s = 0; s < context.scenes.count; ++s) {
    // Start and end are hashed field by field, but the links as raw array bytes: whatever
    // SceneLink holds enters the key as it stands.
    const Clip& clip = context.scenes.items[s]->clip;
    hash.add(&clip.start, sizeof clip.start);
    hash.add(&clip.end, sizeof clip.end);
    hash.add(clip.links.items, sizeof(SceneLink) * static_cast<size_t>(clip.links.count));
  }
  // Slots that only programs outside the capture read do not count.
  ParamTable& params = context.params;
  // Slots start as counted, so one that no program binds stays in the key. The first pass clears
  // the slots of programs outside the capture, the second sets the capture's own again: a slot
  // bound by both kinds goes 1, 0, 1, one bound only by others ends at 0.
  std::vector<uint8_t> counted(static_cast<size_t>(params.values.count), 1);
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t p = 0; p < SHADER_PROGRAM_COUNT; ++p) {
      const bool capture = std::find(programs.begin(), programs.end(), p) != programs.end();
      if ((pass == 0) == capture) continue;  // others first, then the capture's own back in
      for (int32_t b = bindingFirst[p]; b < bindingFirst[p] + bindingCounts[p]; ++b)
        for (int32_t j = 0; j < bindings[b].componentCount; ++j) {
          const size_t slot = static_cast<size_t>(bindings[b].firstSlot + j);
          if (slot < counted.size()) counted[slot] = capture ? 1 : 0;
        }
    }
  }
  for (int32_t i = 0; i < environmentMapTableCount; ++i) {
    hash.add(&environmentMapTable[i], sizeof environmentMapTable[i]);
    evaluateParams(environmentMapTable[i].captureTime);
    for (size_t slot = 0; slot < counted.size(); ++slot)
      if (counted[slot]) hash.add(&params.values.items[slot], sizeof(float));
  }
  size_t meshSize = 0;
  // An unreadable mesh file adds nothing, and the key is still formed.
  if (meshFile) {
    hash.add(meshFile->data(), meshFile->size());
  } else if (uint8_t* mesh = platformReadFile("meshes.dat", &meshSize)) {
    hash.add(mesh, meshSize);
    heapFree(mesh);
  }
  // Zero stands for no image hash and leaves the key as if the argument were not there.
  if (imageHash != 0) hash.add(&imageHash, sizeof imageHash);
  const int32_t size[2] = {screenWidth, screenHeight};
  hash.add(size, sizeof size);
  return hash.value;
}

// Key 0x2a and index 3 give environment_000000000000002a_3.bin. pruneOthers recognises files by
// this prefix and ending, so the two must change together.
std::string EnvironmentCache::path(uint64_t key, int32_t index) const {
  char name[64];
  std::snprintf(name, sizeof name, "environment_%016llx_%d.bin", static_cast<unsigned long long>(key), index);
  return (std::filesystem::path(dir_) / name).string();
}

// The whole file is read and checked before the map is touched, so a false return leaves the map
// as it was.
bool EnvironmentCache::restore(EnvironmentMap& map, uint64_t key, int32_t index) const {
  if (!enabled()) return false;
  std::ifstream in(path(key, index), std::ios::binary);
  if (!in) return false;
  char magic[8];
  uint64_t storedKey = 0;
  in.read(magic, sizeof magic);
  in.read(reinterpret_cast<char*>(&storedKey), sizeof storedKey);
  if (!in || std::memcmp(magic, kMagic, sizeof magic) != 0 || storedKey != key) return false;
  std::vector<std::vector<float>> levels(ENVIRONMENT_LEVELS);
  for (int32_t level = 0; level < ENVIRONMENT_LEVELS; ++level) {
    int32_t size = 0;
    in.read(reinterpret_cast<char*>(&size), sizeof size);
    // Checked before the resize, so a damaged size field never decides how much memory is
    // allocated.
    if (!in || size != environmentLevelSize(level)) return false;
    levels[static_cast<size_t>(level)].resize(faceBytes(size) * 6 / sizeof(float));
    in.read(reinterpret_cast<char*>(levels[static_cast<size_t>(level)].data()),
            static_cast<std::streamsize>(faceBytes(size) * 6));
    if (!in) return false;
  }
  if (in.peek() != std::char_traits<char>::eof()) return false;
  map.createTextures();
  for (int32_t level = 0; level < ENVIRONMENT_LEVELS; ++level) {
    const int32_t size = environmentLevelSize(level);
    glBindTexture(GL_TEXTURE_CUBE_MAP, map.cubeTextures.items[level]);
    for (int32_t f = 0; f < 6; ++f) {
      // The offset counts floats, not bytes: at size 2 a face has 16 floats, and face 3 starts at
      // float 48.
      const float* texels = levels[static_cast<size_t>(level)].data() + faceBytes(size) / sizeof(float) * static_cast<size_t>(f);
      glTexSubImage2D(CUBE_FACES[f].target, 0, 0, 0, size, size, GL_RGBA, GL_FLOAT, texels);
    }
    // Each level is a cube texture of its own and the file holds only its mip 0; the smaller mips
    // are rebuilt here while it is bound.
    glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
  }
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  return true;
}

bool EnvironmentCache::store(const EnvironmentMap& map, uint64_t key, int32_t index) const {
  if (!enabled() || map.cubeTextures.count != ENVIRONMENT_LEVELS) return false;
  std::error_code error;
  // The error is not looked at here: without a folder, opening the temporary file fails and store
  // returns false.
  std::filesystem::create_directories(dir_, error);
  const std::string target = path(key, index);
  // The ending .part also keeps unfinished files out of pruneOthers, which looks for .bin.
  const std::string temporary = target + "." + std::to_string(getpid()) + ".part";
  {
    std::ofstream out(temporary, std::ios::binary);
    if (!out) return false;
    out.write(kMagic, sizeof kMagic);
    out.write(reinterpret_cast<const char*>(&key), sizeof key);
    std::vector<float> face;
    for (int32_t level = 0; level < ENVIRONMENT_LEVELS; ++level) {
      const int32_t size = environmentLevelSize(level);
      out.write(reinterpret_cast<const char*>(&size), sizeof size);
      face.resize(faceBytes(size) / sizeof(float));
      glBindTexture(GL_TEXTURE_CUBE_MAP, map.cubeTextures.items[level]);
      glPixelStorei(GL_PACK_ALIGNMENT, 4);
      for (int32_t f = 0; f < 6; ++f) {
        glGetTexImage(CUBE_FACES[f].target, 0, GL_RGBA, GL_FLOAT, face.data());
        out.write(reinterpret_cast<const char*>(face.data()), static_cast<std::streamsize>(faceBytes(size)));
      }
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    if (!out) return false;
  }
  // The inner block has closed the stream by now. Both names are in one folder, so the rename
  // replaces an older file of the same key in one step.
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  pruneOthers(index, target);
  return true;
}

void EnvironmentCache::pruneOthers(int32_t index, const std::string& kept) const {
  namespace fs = std::filesystem;
  // The leading underscore keeps indices apart: "_1.bin" does not match a name ending in
  // "_11.bin".
  const std::string suffix = "_" + std::to_string(index) + ".bin";
  std::vector<std::pair<fs::file_time_type, fs::path>> files;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("environment_", 0) != 0 || name.size() < suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 || entry.path() == fs::path(kept))
      continue;
    files.emplace_back(entry.last_write_time(error), entry.path());
  }
  if (files.size() < kKeptFiles) return;
  std::sort(files.begin(), files.end());
  // `files` is sorted oldest first and leaves out the file just stored, which takes one of the
  // kept places. With 5 others and a limit of 3, i runs over 0, 1 and 2, leaving 2 others plus the
  // new file.
  for (size_t i = 0; i + kKeptFiles <= files.size(); ++i) fs::remove(files[i].second, error);
}

namespace {
// State shared by the two load hooks below; useEnvironmentCache sets the pointer and resets the
// rest for each load.
const EnvironmentCache* loadCache = nullptr;
uint64_t loadKey = 0;
bool loadKeyTaken = false;
int32_t restoredMaps = 0;
int32_t askedMaps = 0;

bool restoreFromLoadCache(EnvironmentMap& map, int32_t index) {
  // The key is taken once, at the first map asked for, and reused for the other maps of the load.
  if (!loadKeyTaken) loadKey = environmentInputKey(), loadKeyTaken = true;
  ++askedMaps;
  const bool restored = loadCache->restore(map, loadKey, index);
  if (restored) ++restoredMaps;
  return restored;
}

// Uses the key taken by restoreFromLoadCache, so a restore must have been asked for earlier in the
// same load.
void storeInLoadCache(const EnvironmentMap& map, int32_t index) { loadCache->store(map, loadKey, index); }
}  // namespace

const char* defaultEnvironmentCacheDir() { return ENVIRONMENT_CACHE_DIR; }

void useEnvironmentCache(LoadOptions& options, const EnvironmentCache& cache) {
  // A static copy, so the hooks do not depend on the lifetime of the caller's object. There is
  // only one: a second call also redirects hooks installed by the first.
  static EnvironmentCache kept;
  kept = cache;
  loadCache = &kept;
  loadKeyTaken = false;
  restoredMaps = 0;
  askedMaps = 0;
  // Installed with the cache off too: the key is still taken, for callers
  // that compare it later (a capture without cache files).
  options.restoreEnvironmentMap = restoreFromLoadCache;
  options.storeEnvironmentMap = storeInLoadCache;
}

// Returns 0 until the load has asked for its first map.
uint64_t environmentLoadKey() { return loadKeyTaken ? loadKey : 0; }

// False when no map was asked for, and also when even one had to be captured.
bool environmentMapsFromCache() { return askedMaps > 0 && restoredMaps == askedMaps; }
