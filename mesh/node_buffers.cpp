// Node GPU objects and drawing.
#include "mesh/node_buffers.h"

#include "gl/gl_entry_table.h"
#include "core/engine_context.h"
#include "mesh/matrix.h"
#include "mesh/mesh_processing.h"

namespace {

// These locations go straight to the glUniform calls without a name lookup, so the mesh program
// must declare its uniforms at the same numbers.
enum MeshUniform : GLint {
  UNIFORM_BASE_COLOR = 101,
  UNIFORM_METALLIC = 102,
  UNIFORM_ROUGHNESS = 103,
  UNIFORM_EMISSION = 104,
  UNIFORM_MATERIAL_MODE = 105,
  UNIFORM_TEXTURE_LAYER = 106,
  UNIFORM_MODEL = 107,
};

template <typename T>
void upload(GLenum target, GLuint buffer, const DynArray<T>& array) {
  glBindBuffer(target, buffer);
  glBufferData(target, static_cast<GLsizeiptr>(sizeof(T)) * array.count, array.items, GL_STATIC_DRAW);
}

// Tightly packed floats (stride 0). GL records whichever buffer is bound to GL_ARRAY_BUFFER at
// this call, so the matching upload must come right before it.
void floatAttribute(GLuint location, GLint components) {
  glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(location);
}

}  // namespace

void createNodeBuffers(MeshNode& node) {
  // Integer division drops an incomplete last triangle: 8 indices give 2 triangles, and drawNode
  // then draws 6 indices.
  node.triangleCount = node.indices.count / 3;
  glGenVertexArrays(1, &node.vertexArray);
  glBindVertexArray(node.vertexArray);
  const bool textured = node.texCoords.count > 0;
  const bool skinned = node.jointWeights.count > 0;
  // A textured node without a skin gets 4 buffers, a skinned one without texture coordinates 5,
  // both together 6; k below ends on the last of them.
  node.bufferCount = 3 + (textured ? 1 : 0) + (skinned ? 2 : 0);
  glGenBuffers(node.bufferCount, node.buffers);

  upload(GL_ARRAY_BUFFER, node.buffers[0], node.positions);
  floatAttribute(ATTRIBUTE_POSITION, 3);
  glBindBuffer(GL_ARRAY_BUFFER, node.buffers[1]);
  if (node.normals.count == 0) generateNormals(node.positions, node.indices, node.normals);
  upload(GL_ARRAY_BUFFER, node.buffers[1], node.normals);
  floatAttribute(ATTRIBUTE_NORMAL, 3);

  int32_t k = 2;
  if (textured) {
    upload(GL_ARRAY_BUFFER, node.buffers[k++], node.texCoords);
    floatAttribute(ATTRIBUTE_TEXCOORD, 2);
  }
  if (skinned) {
    upload(GL_ARRAY_BUFFER, node.buffers[k++], node.jointIndices);
    glVertexAttribIPointer(ATTRIBUTE_JOINT_INDICES, 4, GL_UNSIGNED_INT, 0, nullptr);
    glEnableVertexAttribArray(ATTRIBUTE_JOINT_INDICES);
    upload(GL_ARRAY_BUFFER, node.buffers[k++], node.jointWeights);
    floatAttribute(ATTRIBUTE_JOINT_WEIGHTS, 4);
  }
  // The vertex array stores this element binding, so drawNode needs to bind only the vertex array.
  upload(GL_ELEMENT_ARRAY_BUFFER, node.buffers[k], node.indices);
}

void drawNode(const MeshNode& node) {
  glBindVertexArray(node.vertexArray);
  glDrawElements(GL_TRIANGLES, node.triangleCount * 3, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
}

void drawNodeTree(const MeshNode& node, Mat4 parentWorld, const float* values) {
  // Slots index single floats, and a colour takes three in a row: slot 10 reads values 10 to 12.
  glUniform3fv(UNIFORM_BASE_COLOR, 1, values + node.baseColorSlot);
  glUniform1f(UNIFORM_METALLIC, values[node.metallicSlot]);
  glUniform1f(UNIFORM_ROUGHNESS, values[node.roughnessSlot]);
  glUniform3fv(UNIFORM_EMISSION, 1, values + node.emissionSlot);
  glUniform1f(UNIFORM_MATERIAL_MODE, values[node.materialModeSlot]);
  glUniform1f(UNIFORM_TEXTURE_LAYER, values[node.textureLayerSlot]);
  const Mat4 world = multiplyMatrices(parentWorld, nodeLocalTransform(node, values));
  glUniformMatrix4fv(UNIFORM_MODEL, 1, GL_FALSE, world.m);
  drawNode(node);
  // Each call sets all seven uniforms before its draw, so nothing needs restoring between
  // siblings.
  for (uint32_t i = 0; i < node.childCount; ++i) drawNodeTree(node.children[i], world, values);
}

void drawNodeTree(const MeshNode& node, Mat4 parentWorld) {
  drawNodeTree(node, parentWorld, EngineContext::instance().params.values.items);
}
