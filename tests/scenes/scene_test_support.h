// Shared set-up of the scene tests: the show's programs built on the
// headless context (the scene programs left to the test), the parameter
// slots, the context's images and blank map, and small GL helpers.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

class EnvironmentMap;
class GeometryScene;
class RenderTarget;
struct ImageArray;

// Builds every program but the two scene programs, 400 zero parameter slots, the
// shared images, the blank environment map and the two graphs, then sets
// the screen to width x height. The graphs are made at 512x288 whatever the
// test size: the reflection pyramid takes nine mip levels of its
// construction size and smaller sizes do not have them.
void setUpSceneWorld(int32_t width, int32_t height);

// Program environment_filter built again from the show's text with its
// glossy kernel's sample count capped at 2000 x `sampleFactor` (the wide
// kernel keeps its 200): for the tests of what runs around the filter (the
// capture order, the load sequence), which need its atlas, groups and
// gather but not its show-sized integration, the most costly step of a
// load on a CPU driver. 0 builds the show's text unchanged again. The
// current test fails if the text has no such uniform or the program does
// not build.
void capFilterSamples(float sampleFactor);

// A prepared geometry scene with these (key, value) links.
GeometryScene* makeScene(const std::vector<std::pair<int32_t, int32_t>>& links);

// Every face of cube `level` cleared to (grey, grey, grey, 1), mips regenerated.
void fillCube(EnvironmentMap& map, int32_t level, float grey);
// Colour 0 of a 2D texture cleared to (value, value, value, value).
void clearTexture(uint32_t texture, float value);
std::vector<float> readDepth(const RenderTarget& target);
// A one-texel, one-layer image array.
ImageArray* makeImageArray();
