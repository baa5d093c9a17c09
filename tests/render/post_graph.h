// The post graph built the way the geometry scene builds it (nodes 0 to 11:
// particles, temporal accumulation, motion blur, the two bokeh passes,
// chromatic aberration, radial blur, blur pyramid, feedback glow, streaks,
// final composite), for the benchmark and the tests that check its wiring.
#pragma once
#include <cstdint>

class RenderGraph;
class ParticleNode;

constexpr int32_t POST_GRAPH_NODES = 12;
extern const char* const postNodeNames[POST_GRAPH_NODES];

// At screenWidth x screenHeight; `particles` receives node 1.
RenderGraph* buildPostGraph(ParticleNode** particles);
