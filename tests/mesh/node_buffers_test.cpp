// Node GPU objects on llvmpipe: the buffer order and count for the four
// attribute combinations, the smallest mesh file through loadMeshes, and the
// world matrices of a node tree.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/engine_context.h"
#include "mesh/load_meshes.h"
#include "mesh/matrix.h"
#include "mesh/node_buffers.h"
#include "seam/window.h"
#include "tests/mesh/mesh_gl_support.h"
#include "devkit/gl_fixture.h"

namespace {

// GL 2.0 queries the engine's entry table does not carry.
struct VertexArrayQueries {
  PFNGLGETVERTEXATTRIBIVPROC getVertexAttribiv;
  PFNGLGETBUFFERPARAMETERIVPROC getBufferParameteriv;
  // Looks the functions up by name at run time, so an object of this type has to be made while a
  // GL context is current, as inside a test of the fixture.
  VertexArrayQueries() {
    getVertexAttribiv = reinterpret_cast<PFNGLGETVERTEXATTRIBIVPROC>(platformGetProcAddress("glGetVertexAttribiv"));
    getBufferParameteriv =
        reinterpret_cast<PFNGLGETBUFFERPARAMETERIVPROC>(platformGetProcAddress("glGetBufferParameteriv"));
  }
  GLint attribute(GLuint index, GLenum what) const {
    // Starts at -1 so that a query which writes nothing is not taken for a disabled attribute,
    // which reads 0. The answer is about the vertex array bound at the time.
    GLint value = -1;
    getVertexAttribiv(index, what, &value);
    return value;
  }
  GLint bufferSize(GLuint buffer) const {
    GLint size = -1;
    // This binding point is not part of the vertex array's state, so changing it here leaves the
    // attributes under test as they were.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    getBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    return size;
  }
};

// Runs the body with the working directory set to a fresh temporary one.
class InTemporaryDirectory {
 public:
  InTemporaryDirectory() {
    // Must be a writable array: mkdtemp replaces the six X characters in place with the name it
    // created.
    char pattern[] = "/tmp/mesh_test_XXXXXX";
    directory_ = mkdtemp(pattern);
    char here[4096];
    previous_ = getcwd(here, sizeof here);
    // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor or destructor.
    EXPECT_EQ(chdir(directory_.c_str()), 0);
  }
  // Leaves the directory before deleting it. The file goes first because rmdir removes only empty
  // directories; if the test has already removed it, the extra call changes nothing.
  ~InTemporaryDirectory() {
    EXPECT_EQ(chdir(previous_.c_str()), 0);
    std::remove((directory_ + "/meshes.dat").c_str());
    rmdir(directory_.c_str());
  }

 private:
  std::string directory_, previous_;
};

void writeWords(const char* path, const std::vector<uint32_t>& words) {
  // Opening for output empties an existing file, so a second call replaces the first content. The
  // stream closes on return, which puts all bytes in the file before the loader opens it.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(4 * words.size()));
}

// Copies the bit pattern instead of converting the value, so floats can sit in a list of words:
// 2.0f becomes 0x40000000, not 2.
uint32_t floatWord(float f) {
  uint32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

}  // namespace

class NodeBuffers : public GlTest {};

// Present attributes are packed without gaps and the index buffer comes last. The count is 3, plus
// 1 for texture coordinates, plus 2 for joints and weights: 3 + 1 + 2 = 6 with both.
TEST_F(NodeBuffers, BufferOrderForTheFourAttributeCombinations) {
  VertexArrayQueries gl;
  struct Case {
    bool texCoords, weights;
    int32_t bufferCount;
    int32_t texCoordBuffer, jointBuffer, weightBuffer, indexBuffer;  // -1: attribute absent
  };
  const Case cases[] = {
      {false, false, 3, -1, -1, -1, 2},
      {true, false, 4, 2, -1, -1, 3},
      {false, true, 5, -1, 2, 3, 4},
      {true, true, 6, 2, 3, 4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bufferCount);
    VertexList v = square(0, 0, 0, 1);
    // Removes the square's own normals, so buffer 1 can only be filled from generated ones.
    v.normals.clear();
    if (!c.texCoords) v.texCoords.clear();
    if (c.weights) {
      v.jointIndices.assign(4, IVec4{1, 2, NoIndex, 0});
      v.jointWeights.assign(4, Vec4{0.5f, 0.5f, 0, 0});
    }
    MeshNode node;
    buildNode(node, v);
    ASSERT_EQ(node.bufferCount, c.bufferCount);
    EXPECT_EQ(node.triangleCount, 2);
    EXPECT_EQ(node.normals.count, 4);  // generated
    // The attribute settings and the element buffer binding belong to the vertex array, so it must
    // be bound before any of the queries below.
    glBindVertexArray(node.vertexArray);
    GLint elements = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
    EXPECT_EQ(static_cast<GLuint>(elements), node.buffers[c.indexBuffer]);
    const auto expectAttribute = [&](GLuint location, int32_t buffer, GLint components, GLint integer, GLint bytes) {
      SCOPED_TRACE(location);
      EXPECT_EQ(gl.attribute(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED), buffer >= 0 ? 1 : 0);
      // An absent attribute has buffer -1, which must not be used as an index; being disabled is
      // all there is to check.
      if (buffer < 0) return;
      EXPECT_EQ(static_cast<GLuint>(gl.attribute(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING)),
                node.buffers[buffer]);
      EXPECT_EQ(gl.attribute(location, GL_VERTEX_ATTRIB_ARRAY_SIZE), components);
      EXPECT_EQ(gl.attribute(location, GL_VERTEX_ATTRIB_ARRAY_INTEGER), integer);
      EXPECT_EQ(gl.bufferSize(node.buffers[buffer]), bytes);
    };
    // Sizes for four vertices of 4-byte components: 4 * 3 * 4 = 48 for positions and normals, 4 *
    // 2 * 4 = 32 for texture coordinates, 4 * 4 * 4 = 64 for joints and weights.
    expectAttribute(ATTRIBUTE_POSITION, 0, 3, 0, 48);
    expectAttribute(ATTRIBUTE_NORMAL, 1, 3, 0, 48);
    expectAttribute(ATTRIBUTE_TEXCOORD, c.texCoordBuffer, 2, 0, 32);
    expectAttribute(ATTRIBUTE_JOINT_INDICES, c.jointBuffer, 4, 1, 64);
    expectAttribute(ATTRIBUTE_JOINT_WEIGHTS, c.weightBuffer, 4, 0, 64);
    glBindVertexArray(0);
    glDeleteBuffers(node.bufferCount, node.buffers);
  }
}

TEST_F(NodeBuffers, SmallestMeshFileLoadsOneTriangle) {
  EngineContext& context = EngineContext::instance();
  ParamTable& params = context.params;
  params.clear();
  while (params.values.count < 9) params.addParam(1);
  const int32_t meshesBefore = context.meshes.count;
  InTemporaryDirectory scratch;
  testing::internal::CaptureStderr();
  loadMeshes();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("warning: cannot read meshes.dat"), std::string::npos);
  EXPECT_EQ(context.meshes.count, meshesBefore) << "no file, no mesh";

  const std::vector<uint32_t> words = {
      22, 9,                                   // header
      1, 1, 3, 0, 0, 0, 3, 0, 1, 2, 65536,     // meshes, nodes, P, N, T, W, X, indices, no skeleton
      0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0,         // nine slots, no children, no skeletons
      floatWord(0), floatWord(0), floatWord(0), floatWord(2), floatWord(0), floatWord(0),
      floatWord(0), floatWord(0), floatWord(-2),  // positions
  };
  ASSERT_EQ(4 * words.size(), 132u);
  // Cut short by its last float: the triangle is incomplete, and the show
  // says so and that nothing is drawn.
  writeWords("meshes.dat", std::vector<uint32_t>(words.begin(), words.end() - 1));
  testing::internal::CaptureStderr();
  loadMeshes();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "luminal: warning: meshes.dat is cut short: none of it is drawn\n");
  const int32_t meshesBeforeWhole = context.meshes.count;

  writeWords("meshes.dat", words);
  testing::internal::CaptureStderr();
  loadMeshes();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a whole file loads without a word";
  ASSERT_EQ(context.meshes.count, meshesBeforeWhole + 1);
  Mesh& mesh = *context.mesh(meshesBeforeWhole);
  ASSERT_EQ(mesh.nodeCount, 1);
  EXPECT_EQ(mesh.skeletonCount, 0u);
  const MeshNode& node = mesh.nodes[0];
  EXPECT_EQ(node.triangleCount, 1);
  EXPECT_EQ(node.bufferCount, 3);
  EXPECT_NE(node.vertexArray, 0u);
  ASSERT_EQ(node.normals.count, 3);
  // cross((2, 0, 0), (0, 0, -2)) points along +y.
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(node.normals[i].x, 0.0f);
    EXPECT_FLOAT_EQ(node.normals[i].y, 1.0f);
    EXPECT_FLOAT_EQ(node.normals[i].z, 0.0f);
  }
  EXPECT_EQ(node.materialModeSlot, 8);
  // The file can be replaced and removed while the show runs: it is closed.
  EXPECT_EQ(std::remove("meshes.dat"), 0);
  params.clear();
}

TEST_F(NodeBuffers, ChildWorldMatrixHasTheAncestorsOnTheLeft) {
  const GLuint program = meshProgram();
  ASSERT_NE(program, 0u);
  // Parent: moved 0.25 right and turned 90 degrees about z; child: moved
  // 0.25 along its parent's x, which the turn makes +y. The child's small
  // square lands at (0.25, 0.25); the other order would put it at (0.5, 0).
  float values[] = {0.25f, 0, 0, 0, 0, 90, 1, 1, 1, 0.25f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  MeshNode child;
  child.translationSlot = 9;
  // Slots 19 to 21 are the last three of the 22 values, all zero. The parent's slots 3 to 5 hold
  // its 90 degree turn and would turn the child a second time.
  child.rotationSlot = 3 + 16;  // zero angles from the tail of the table
  child.scaleSlot = 6;
  buildNode(child, square(0, 0, -0.5f, 0.125f));
  MeshNode parent;
  parent.translationSlot = 0;
  parent.rotationSlot = 3;
  parent.scaleSlot = 6;
  // An empty vertex list gives a node that draws nothing itself and only passes its matrix on, so
  // any covered pixel comes from the child.
  buildNode(parent, VertexList{});
  parent.childCount = 1;
  parent.children = &child;
  EXPECT_EQ(parent.triangleCount, 0);

  GBuffer gbuffer;
  // Has to come before the uniforms, since glUniform calls write to the program in use.
  glUseProgram(program);
  const Mat4 identity = identityMatrix(1.0f);
  glUniformMatrix4fv(4, 1, GL_FALSE, identity.m);
  const float origin[3] = {0, 0, 0};
  glUniform3fv(1, 1, origin);
  glUniform3fv(5, 1, origin);
  glUniform1f(39, 0);
  gbuffer.begin();
  drawNodeTree(parent, identity, values);
  gbuffer.end();
  // On a target 64 pixels wide, x lands at (x + 1) * 32: 0.25 gives 40, 0.5 gives 48 and 0 gives
  // 32. The two negative checks rule out the swapped order and a child drawn without any
  // transform.
  EXPECT_TRUE(gbuffer.covered(40, 40));
  EXPECT_FALSE(gbuffer.covered(48, 32));
  EXPECT_FALSE(gbuffer.covered(32, 32));
  GLint vertexArray = -1;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
  EXPECT_EQ(vertexArray, 0) << "drawNode leaves vertex array 0 bound";
}
