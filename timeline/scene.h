// Scenes: objects with a kind, a time range (their embedded clip) and the
// operations that the timeline drives. The geometry scene family derives
// from Scene in scenes/; EndScene, which ends the show, lives here.
#pragma once
#include <cstdint>

#include "timeline/clip.h"

class Scene {
 public:
  Clip clip;  // range [start, end) in beats, links are the scene's settings
  uint8_t enabled = 1;

  virtual ~Scene() = default;
  virtual void precalc() {}
  virtual void activate() {}
  virtual void reserved1() {}
  virtual void preFrame(float local, float global);
  virtual void renderFrame(float local, float global);
  virtual void postFrame(float local, float global);
  // offscreen: 0 the frame on screen, 1 a capture into a cube-map face.
  virtual void renderView(float local, float global, int32_t offscreen) = 0;
  virtual void addLink(int32_t key, int32_t value);
  virtual void reserved2() {}
  // True for the scene that ends the show: it also takes every time past its
  // own range (a frame may jump over it).
  virtual bool endsShow() const { return false; }
};

// Kind 1: ends the process on the first frame it is active with a non-zero
// global time; it is active from its start on, past its end too. The warm-up renders (global time 0) pass through it.
class EndScene : public Scene {
 public:
  void renderView(float local, float global, int32_t offscreen) override;
  bool endsShow() const override { return true; }
};

Scene* createEndScene();
