// ParticleNode: 65,536 particles simulated and drawn on the GPU. The state is
// three 256x256 RGBA32F textures per state target; a simulation program
// steps it from the older state into the newer one, and the draw program
// renders one point per particle with additive blending. Inactive (program
// 0, negative or 65535) it only clears its target.
#pragma once
#include "render/render_node.h"

constexpr int32_t PARTICLE_STATE_SIZE = 256;
constexpr int32_t PARTICLE_COUNT = PARTICLE_STATE_SIZE * PARTICLE_STATE_SIZE;

class ParticleNode : public RenderNode {
 public:
  RenderTarget* stateTargets[2];  // owned
  RenderTarget* olderState;       // after a step: the state it read
  RenderTarget* newerState;       // after a step: the state it wrote
  float lastStepTime;
  bool initialised;  // the reset step has run since activation
  int32_t simulationProgram;
  int32_t drawProgram;

  ParticleNode(int32_t width, int32_t height, int32_t colourCount, bool mipmaps, bool renderOnce);
  ~ParticleNode() override;

  bool isActive() const { return simulationProgram > 0 && simulationProgram != 65535; }
  // The caller clears `initialised` afterwards to restart from a reset.
  void setSimulationProgram(int32_t program) { simulationProgram = program; }
  void step(float time, bool reset);
  void render(float time, int32_t index) override;

 private:
  void draw(float time, float interval);
};
