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

// A prepared geometry scene with these (key, value) links.
GeometryScene* makeScene(const std::vector<std::pair<int32_t, int32_t>>& links);

// Every face of cube `level` cleared to (grey, grey, grey, 1), mips regenerated.
void fillCube(EnvironmentMap& map, int32_t level, float grey);
// Colour 0 of a 2D texture cleared to (value, value, value, value).
void clearTexture(uint32_t texture, float value);
std::vector<float> readDepth(const RenderTarget& target);
// A one-texel, one-layer image array.
ImageArray* makeImageArray();
