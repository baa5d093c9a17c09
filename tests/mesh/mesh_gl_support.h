// GL helpers of the mesh tests: program mesh built from its three texts in
// data/shaders, a G-buffer of four RGBA32F textures with depth, an image
// array of constant-colour layers, and nodes made from vertex lists.
#pragma once
#include <array>
#include <vector>

#include "gl/gl_entry_table.h"
#include "mesh/mesh.h"
#include "render/render_target.h"

// The mesh program, linked once per test process (0 and a test failure
// when a stage does not compile or the program does not link).
GLuint meshProgram();

// One texel of each of the four G-buffer outputs.
struct GBufferTexel {
  std::array<float, 4> out[4];
};

class GBuffer {
 public:
  static constexpr int kSize = 64;
  GBuffer() : target(kSize, kSize, 4, FLOAT_TEXELS, true) {}
  // Binds the target, clears colours to 0 and depth to 1, enables GL_LESS.
  void begin();
  void end();
  GBufferTexel at(int x, int y);
  // Whether anything was drawn at the texel (output 0's alpha is the clip
  // length, never 0 on a drawn surface).
  bool covered(int x, int y) { return at(x, y).out[0][3] > 0.0f; }

  RenderTarget target;
  std::vector<float> pixels[4];
};

// A GL_TEXTURE_2D_ARRAY of 4x4 layers, each one colour, bound to unit 0.
GLuint makeImageArray(const std::vector<std::array<float, 4>>& layerColours);
void setLayerColour(GLuint texture, int layer, std::array<float, 4> colour);

struct VertexList {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> texCoords;
  std::vector<IVec4> jointIndices;
  std::vector<Vec4> jointWeights;
  std::vector<int32_t> indices;
};

// Fills the node's arrays and creates its buffers.
void buildNode(MeshNode& node, const VertexList& vertices);
// A square of side `size` centred on (cx, cy) at height z, facing +z, with
// texture coordinates u to the right and v up; `influence` is given to
// every vertex when skinned.
VertexList square(float cx, float cy, float z, float size);
