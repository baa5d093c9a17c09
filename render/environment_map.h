// EnvironmentMap: eleven cube maps, one per roughness level, precalculated
// once during loading and sampled by the geometry scene's program on units
// 10 to 20. Level 0 is a capture of the scene itself (six faces rendered
// with a 90 degree field of view from `capturePosition` at `captureTime`);
// levels 1 to 10 are filtered from it by program environment_filter for roughness 0.1 … 1.0.
// The capture runs twice, so the second one sees the first one's filtering
// wherever the captured scene samples this very map.
#pragma once
#include <cstdint>

#include "core/dyn_array.h"

constexpr int32_t ENVIRONMENT_LEVELS = 11;
constexpr int32_t ENVIRONMENT_CAPTURE_SIZE = 512;

// Face order +X, −X, +Y, −Y, +Z, −Z: the forward and up vectors used both
// to capture and to filter.
struct CubeFace {
  uint32_t target;  // GL_TEXTURE_CUBE_MAP_POSITIVE_X …
  float forward[3];
  float up[3];
};
extern const CubeFace CUBE_FACES[6];

// Face size of level L: 512, 256, 128, 64, 64, 64, 32, 32, 32, 32, 32.
int32_t environmentLevelSize(int32_t level);

// One level of a filter: the environment filter program integrates `source` for level `level`
// into the six faces of the cube `target` (mip chain not generated). The
// faces are drawn side by side into `atlas` (from newFilterAtlas), each
// pixel's runs split into groups stacked below them, in one draw, so that a
// small level still spreads over many tiles of a tiled rasterizer; a gather
// draw per face then adds the groups up. While loading, the draw is a slice
// of its step: the window is answered until it is done.
uint32_t newFilterAtlas();
void filterLevel(int32_t level, float strength, bool separate, uint32_t source, uint32_t target, uint32_t atlas,
                 uint32_t framebuffer);
// The same level in `parts` parts (part 0 .. parts - 1, in order): each
// part draws one band of the atlas's rows, the last one gathers the faces.
// The parts leave the target exactly as the whole level does.
void filterLevelPart(int32_t level, float strength, bool separate, uint32_t source, uint32_t target, uint32_t atlas,
                     uint32_t framebuffer, int32_t part, int32_t parts);
// The filter samples a level takes (pixels of its six faces times the
// samples each integrates), and the parts that keep each part at or below
// `partWork` of them (at most one per atlas row).
int64_t filterLevelWork(int32_t level, float strength, bool separate);
int32_t filterLevelParts(int32_t level, float strength, bool separate, int64_t partWork);

class EnvironmentMap {
 public:
  DynArray<uint32_t> cubeTextures;  // index = roughness level; empty until createTextures
  DynArray<int32_t> cubeSizes;
  float captureTime;  // beats
  float capturePosition[3];
  uint32_t captureFramebuffer;  // capturing, and clearing level 0
  uint32_t filterFramebuffer;   // filtering, and clearing levels 1 to 10

  EnvironmentMap();

  void setCapture(float time, const float position[3]);
  // The eleven cube maps and both framebuffers; nothing when they exist.
  void createTextures();
  // Levels first … end − 1 to (0, 0, 0, 1), mip chains regenerated.
  void clearCubes(int32_t firstLevel, int32_t endLevel);
  // Renders the scene active at captureTime into a fresh level 0.
  void capture();
  // Levels 1 to 10 from level 0 (or, separate, each from its own previous
  // content); `strength` scales the filter's sample count.
  void filter(float strength, bool separate);
  // The whole precalculation, once per map during loading.
  void captureAndFilter();

  // filter() in small parts, for a caller that spreads it over frames; run
  // in order (begin, for each level 1 .. 10 its parts 0 .. parts - 1, end),
  // they give the same maps. A capture stays whole: the scene's temporal
  // accumulation and previous camera carry from face to face.
  void beginFilter(bool separate);
  void filterPart(int32_t level, float strength, bool separate, int32_t part, int32_t parts);
  void endFilter(bool separate);
  // Level L on unit firstUnit + L as GL_TEXTURE_CUBE_MAP; unit 0 active after.
  void bindToUnits(int32_t firstUnit) const;

 private:
  uint32_t filterAtlas_;     // during a filter
  uint32_t filterSources_[ENVIRONMENT_LEVELS];
};
