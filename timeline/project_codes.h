// The numbers the project data uses for its kinds and modes: how a clip meets
// the parameter table, how a track interpolates between keys, and which
// factory makes a scene. The project compiler writes them and the timeline
// reads them, so both take them from here. Free of dependencies on purpose.
#pragma once
#include <cstdint>

// How a clip's track results meet the table; any other value: no effect.
enum BlendMode : int32_t { BlendReplace = 0, BlendAdd = 1, BlendMultiply = 2, BLEND_MODE_COUNT = 3 };

enum Interpolation : int32_t {
  InterpolationStep = 0,
  InterpolationLinear = 1,
  InterpolationCatmullRom = 2,
  InterpolationCosineBlend = 3,
  InterpolationHermite = 4,
  INTERPOLATION_COUNT = 5,
};

// Index of each scene kind's factory in the engine's factory list.
enum SceneKind : int32_t { SceneKindGeometry = 0, SceneKindEnd = 1, SCENE_KIND_COUNT = 2 };
// Each kind's name in the project source, by kind number.
constexpr const char* SCENE_KIND_NAMES[SCENE_KIND_COUNT] = {"geometry", "end"};

// Scene links read by the geometry scene family (Clip::linkValue, -1 when
// absent; the first link of a key is the one read). The end scene reads none.
enum GeometrySceneLink : int32_t {
  LINK_ENVIRONMENT_MAP = 1,   // index into environmentMaps; outside: the blank map
  LINK_SCENE_PROGRAM = 3,     // the raymarching program (read once, in precalc)
  LINK_PARTICLE_PROGRAM = 4,  // simulation program of the post graph's particles
  LINK_IMAGE_ARRAY = 8,       // image texture array of the mesh pass
  LINK_MESH = 9,              // mesh to draw
  LINK_MESH_PROGRAM = 10,     // the mesh program
};

inline bool isGeometrySceneLink(int32_t key) {
  return key == LINK_ENVIRONMENT_MAP || key == LINK_SCENE_PROGRAM || key == LINK_PARTICLE_PROGRAM ||
         key == LINK_IMAGE_ARRAY || key == LINK_MESH || key == LINK_MESH_PROGRAM;
}
