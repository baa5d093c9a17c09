// The two render graphs that all geometry scenes share: the post graph
// (particles, temporal accumulation, lens passes, blur pyramid, feedback,
// streaks, the final composite on screen) and the scene graph (the scene
// program's coarse, G-buffer, reflection and final passes around ambient
// occlusion, upsampling, firefly suppression and the reflection pyramid).
// Node indices are fixed by the build order below; the frame refers to
// nodes by these numbers.
#pragma once
#include <cstdint>

class ParticleNode;
class RenderGraph;

// Scene graph nodes.
enum SceneGraphNode : int32_t {
  SCENE_NODE_COARSE = 1,
  SCENE_NODE_GBUFFER = 2,
  SCENE_NODE_OCCLUSION = 3,
  SCENE_NODE_UPSAMPLE = 4,
  SCENE_NODE_REFLECTION = 5,
  SCENE_NODE_FIREFLY = 6,
  SCENE_NODE_PYRAMID = 7,
  SCENE_NODE_FINAL = 8,
};

// The post graph's nodes (node 0 holds the shaded frame).
enum PostGraphNode : int32_t {
  POST_NODE_FRAME = 0,
  POST_NODE_PARTICLES = 1,
  POST_NODE_TEMPORAL = 2,
  POST_NODE_MOTION_BLUR = 3,
  POST_NODE_BOKEH_FIRST = 4,
  POST_NODE_BOKEH_SECOND = 5,
  POST_NODE_CHROMATIC = 6,
  POST_NODE_RADIAL_BLUR = 7,
  POST_NODE_BLUR_PYRAMID = 8,
  POST_NODE_FEEDBACK = 9,
  POST_NODE_STREAKS = 10,
  POST_NODE_COMPOSITE = 11,
};

// The scene graph nodes that run the scene program (made without a program,
// given it every frame, and told their index at LOCATION_NODE_INDEX).
extern const int32_t SCENE_PROGRAM_NODES[4];

// Builds the post graph at the screen size; `particles` receives its
// particle node (node 1).
RenderGraph* buildPostGraph(ParticleNode*& particles);
RenderGraph* buildSceneGraph();
