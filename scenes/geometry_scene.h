// The geometry scene family: PostProcessedScene (the shared post graph and
// its frame on screen), DeferredScene (the shared scene graph around the
// scene's own raymarching program) and GeometryScene (kind 0, which adds the
// mesh pass). Every geometry scene renders through the same two graphs in the
// engine context; the first one prepared builds them.
#pragma once
#include <cstdint>

#include "timeline/scene.h"

class ParticleNode;

// The scene links the family reads are GeometrySceneLink (timeline/project_codes.h).

// A program or mesh link that is missing (-1), negative or 65535 names nothing.
inline bool namesNothing(int32_t value) { return value < 0 || value == 65535; }

class PostProcessedScene : public Scene {
 public:
  void precalc() override;
  void activate() override;
  void renderFrame(float local, float global) override;

  // Part of renderFrame: orthonormalizes the camera slots and turns them by
  // the shake angles (slots 334 amplitude, 335 speed).
  void shakeCamera();
};

class DeferredScene : public PostProcessedScene {
 public:
  int32_t sceneProgram = -1;

  void precalc() override;
  void renderView(float local, float global, int32_t offscreen) override;
  // Rasterizes into the bound G-buffer; nothing here.
  virtual void drawGeometry(float local, float global, int32_t offscreen);

  // Part of renderView: the scene program's uniforms and textures, then
  // scene graph nodes 1 (coarse) and 2 (G-buffer).
  void beginScenePasses(float local, float global, int32_t offscreen);
};

class GeometryScene : public DeferredScene {
 public:
  // The mesh pass: the mesh of link 9 with the program of link 10, depth
  // tested against the marched depth.
  void drawGeometry(float local, float global, int32_t offscreen) override;
};

// Kind 0 of the scene factories.
Scene* createGeometryScene();

// The post graph's particle node, shared by all geometry scenes (null until
// the first precalc).
extern ParticleNode* postParticleNode;

// Binds the image texture array that slot 53 selects on unit 31, when slot
// 63 is above 0.5. Skipped when there is no array or slot 53 rounds to a
// negative number (the remainder would name no array).
void bindOverlayImageArray();

// Returns the index into imageArrays that slot value `selector` picks among
// `count` arrays: round to nearest (ties to even), remainder with the sign
// of the rounded value; -1 when that names no array.
int32_t overlayImageArrayIndex(float selector, int32_t count);
