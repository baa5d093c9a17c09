// GL helpers of the mesh tests.
#include "tests/mesh/mesh_gl_support.h"

#include <gtest/gtest.h>

#include <string>

#include "mesh/node_buffers.h"
#include "tools/mesh_tool/mesh_preview.h"

// The static keeps the linked name for later calls. A failed build leaves it 0, so the next call
// builds again and reports another failure.
GLuint meshProgram() {
  static GLuint program = 0;
  if (program) return program;
  std::string error;
  program = buildMeshProgram(MESH_SHADER_DIR, error);
  if (!program) ADD_FAILURE() << error;
  return program;
}

void GBuffer::begin() {
  target.bindForDrawing();
  const float zero[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) glClearBufferfv(GL_COLOR, i, zero);
  const float far = 1.0f;
  glClearBufferfv(GL_DEPTH, 0, &far);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
}

// Copies all four colour textures into pixels, which is what at() and covered() read, so they show
// the last finished begin/end pair.
void GBuffer::end() {
  glDisable(GL_DEPTH_TEST);
  target.unbindAndRestore();
  for (int i = 0; i < 4; ++i) {
    // glGetTexImage writes straight into this storage, so it must already hold 64 * 64 * 4 = 16384
    // floats.
    pixels[i].assign(static_cast<size_t>(kSize) * kSize * 4, 0.0f);
    glBindTexture(GL_TEXTURE_2D, target.colourTexture(i));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, pixels[i].data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

GBufferTexel GBuffer::at(int x, int y) {
  GBufferTexel texel;
  for (int i = 0; i < 4; ++i) {
    // Rows run from the bottom up with four floats per texel: (40, 40) starts at (40 * 64 + 40) *
    // 4 = 10400. x and y must lie in 0..63.
    for (int c = 0; c < 4; ++c) texel.out[i][c] = pixels[i][(static_cast<size_t>(y) * kSize + x) * 4 + c];
  }
  return texel;
}

GLuint makeImageArray(const std::vector<std::array<float, 4>>& layerColours) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA32F, 4, 4, static_cast<GLsizei>(layerColours.size()), 0, GL_RGBA,
               GL_FLOAT, nullptr);
  // Only level 0 exists; the default minifying filter expects mipmaps and would leave the texture
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  for (size_t layer = 0; layer < layerColours.size(); ++layer) {
    setLayerColour(texture, static_cast<int>(layer), layerColours[layer]);
  }
  return texture;
}

void setLayerColour(GLuint texture, int layer, std::array<float, 4> colour) {
  std::vector<float> texels;
  // One colour for each of the layer's 4 x 4 texels.
  for (int i = 0; i < 16; ++i) texels.insert(texels.end(), colour.begin(), colour.end());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
  glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, 4, 4, 1, GL_RGBA, GL_FLOAT, texels.data());
}

// Appends to the node's arrays, so pass a fresh node. An empty list adds nothing, as with the
// joint lists of an unskinned square.
void buildNode(MeshNode& node, const VertexList& v) {
  for (const Vec3& p : v.positions) node.positions.push(p);
  for (const Vec3& n : v.normals) node.normals.push(n);
  for (const Vec2& t : v.texCoords) node.texCoords.push(t);
  for (const IVec4& j : v.jointIndices) node.jointIndices.push(j);
  for (const Vec4& w : v.jointWeights) node.jointWeights.push(w);
  for (int32_t i : v.indices) node.indices.push(i);
  createNodeBuffers(node);
}

VertexList square(float cx, float cy, float z, float size) {
  const float h = size / 2;
  VertexList v;
  v.positions = {{cx - h, cy - h, z}, {cx + h, cy - h, z}, {cx + h, cy + h, z}, {cx - h, cy + h, z}};
  v.normals.assign(4, Vec3{0, 0, 1});
  v.texCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Both triangles share the diagonal 0-2 and run counterclockwise seen from +z, matching the
  // normals.
  v.indices = {0, 1, 2, 0, 2, 3};
  return v;
}
