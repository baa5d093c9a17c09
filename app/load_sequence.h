// The last load steps of start-up (rows of app/load_steps.h): the swap
// interval, the environment maps (the blank one and those of the built-in
// table), the two shared image textures, the text layers, the captures and
// six warm-up renders per scene. One loading step per text item, per
// environment map and per scene.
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

// Rows LOAD_SEQUENCE_SET_UP to the end of the load-step table.
void runLoadSequence(const LoadOptions& options = LoadOptions{});

// The works of those rows (app/load_steps.h), in their order.
// The swap interval, the blank environment map and those of the built-in
// table (their capture set, not taken), the shared image textures.
void setUpLoadSequence();
// The text items of the built-in table and their layers.
void loadTextLayers();
// Every environment map's textures, then each map captured and filtered
// (or restored), one loading step each.
void loadEnvironmentMaps(const LoadOptions& options);
// The textures alone (the first part of loadEnvironmentMaps).
void createEnvironmentMapTextures();
// Six renders per scene (none when options.warmUp is off), one loading step
// per scene.
void warmUpScenes(const LoadOptions& options);

// The shared image textures (scratchImage 128x128 RGBA32F, tileCounterImage
// 512x256 R32I); nothing when they exist already.
void createSharedImages();

// Warm-up renders per scene.
constexpr int WARM_UP_RENDERS = 6;
