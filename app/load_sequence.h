// The last load step of start-up: the swap interval, the environment maps
// (the blank one and those of the built-in table), the two shared image
// textures, the text layers, the captures and six warm-up renders per scene.
// One loading step per text item, per environment map and per scene.
#pragma once
#include <cstdint>

class EnvironmentMap;

// What a developer tool may change about the sequence; the show uses the
// defaults. The loading steps are counted the same either way.
struct LoadOptions {
  // The six warm-up renders per scene (the studio starts without them).
  bool warmUp = true;
  // When set, asked for each map before its capture: true means the map was
  // restored (from a cache) and needs no capture.
  bool (*restoreEnvironmentMap)(EnvironmentMap& map, int32_t index) = nullptr;
  // When set, given each map after its capture and filtering.
  void (*storeEnvironmentMap)(const EnvironmentMap& map, int32_t index) = nullptr;
};

void runLoadSequence(const LoadOptions& options = LoadOptions{});

// The shared image textures (scratchImage 128x128 RGBA32F, tileCounterImage
// 512x256 R32I); nothing when they exist already.
void createSharedImages();

// Warm-up renders per scene.
constexpr int WARM_UP_RENDERS = 6;
