// Environment maps kept on disk between starts, keyed by a hash of what
// they are made from: every shader stage text, the project's streams, the
// mesh file, the picture size and the capture table. A map whose key has a
// file is restored from it (level 0 of every face of the eleven cube maps,
// the mip chains generated again, as after a capture) instead of captured.
#pragma once
#include <cstdint>
#include <string>

class EnvironmentMap;

// 64-bit FNV-1a, fed piece by piece.
struct InputHash {
  uint64_t value = 1469598103934665603ull;
  void add(const void* data, size_t size);
  void addText(const char* text);
};

// The key of the running show's environment maps: the program table's
// stage texts (or `stageTexts`, one per stage, when given), the project
// streams, meshes.dat from the working directory and the picture size.
uint64_t environmentInputKey(const char* const* stageTexts, const uint16_t* words, size_t wordCount,
                             const float* floats, size_t floatCount);

class EnvironmentCache {
 public:
  // Files go to `dir` (made when missing); an empty dir turns the cache off.
  explicit EnvironmentCache(std::string dir = "") : dir_(std::move(dir)) {}
  std::string path(uint64_t key, int32_t index) const;
  bool restore(EnvironmentMap& map, uint64_t key, int32_t index) const;
  bool store(const EnvironmentMap& map, uint64_t key, int32_t index) const;
  bool enabled() const { return !dir_.empty(); }

 private:
  std::string dir_;
};
