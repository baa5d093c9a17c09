// Headless drawing of a mesh for previews and picture tests.
#include "tools/mesh_tool/mesh_preview.h"

#include <cmath>

#include "devkit/gl_program.h"
#include "mesh/matrix.h"
#include "mesh/mesh_processing.h"
#include "mesh/node_buffers.h"
#include "shaders/uniform_locations.h"

namespace {

// Draws a loaded mesh from an orbit camera into a G-buffer with four colour textures and depth.
// The camera stores only target, angles and distance; eye, direction and up are worked out from
// them on each call and passed to the program as uniforms. The same parameter values feed the pose
// palettes and the node drawing, so a changed value shows in the next draw.
constexpr float kRadians = 3.14159265f / 180;

}  // namespace

Vec3 PreviewCamera::eye() const {
  const float yaw = yawDegrees * kRadians, pitch = pitchDegrees * kRadians;
  // The offset has length 1, so distance alone sets the radius: yaw 0 and pitch 0 put the eye on
  // +z of the target, yaw 90 on +x.
  const Vec3 offset = vec3(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
  return add(target, scale(offset, distance));
}

Vec3 PreviewCamera::direction() const { return normalized(sub(target, eye())); }

Vec3 PreviewCamera::up() const {
  const Vec3 d = direction();
  // The inner cross product points right, the outer one up and square to the view: looking along
  // -z gives right +x and up +y.
  return normalized(cross(cross(d, vec3(0, 1, 0)), d));
}

GLuint buildMeshProgram(const std::string& shaderDir, std::string& error) {
  const GLuint program = buildGlProgramFromFiles(shaderDir,
                                                 {{GL_VERTEX_SHADER, "mesh.vert.glsl"},
                                                  {GL_GEOMETRY_SHADER, "mesh.geom.glsl"},
                                                  {GL_FRAGMENT_SHADER, "mesh.frag.glsl"}},
                                                 &error);
  if (!program) error = "the mesh program: " + error;
  return program;
}

void drawMeshPreview(Mesh& mesh, const float* values, GLuint program, GLuint images, const PreviewCamera& camera,
                     RenderTarget& gbuffer, float diagnosticView, float emissionScale) {
  const float aspect = static_cast<float>(gbuffer.width) / static_cast<float>(gbuffer.height);
  // The field of view is vertical, since only the x scale is divided by the aspect: 40 degrees
  // gives f of about 2.75, and at 960x540 an x scale of about 1.55.
  const float nearZ = 0.01f, farZ = 10000, f = 1.0f / std::tan(camera.fovDegrees * kRadians / 2);
  Mat4 projection{};
  projection.m[0] = f / aspect;
  projection.m[5] = f;
  projection.m[10] = (farZ + nearZ) / (nearZ - farZ);
  // Puts -z into w, so the perspective divide maps the near plane to -1 and the far plane to 1.
  projection.m[11] = -1;
  projection.m[14] = 2 * farZ * nearZ / (nearZ - farZ);

  gbuffer.bindForDrawing();
  const float zero[4] = {0, 0, 0, 0}, far = 1;
  // Alpha 0 in output 0 is what craft_view later takes as background.
  for (int i = 0; i < 4; ++i) glClearBufferfv(GL_COLOR, i, zero);
  glClearBufferfv(GL_DEPTH, 0, &far);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glUseProgram(program);
  const Vec3 eye = camera.eye(), direction = camera.direction(), up = camera.up();
  const float origin[3] = {0, 0, 0};
  const float texel[2] = {1.0f / static_cast<float>(gbuffer.width), 1.0f / static_cast<float>(gbuffer.height)};
  glUniform3fv(1, 1, &eye.x);
  glUniform3fv(2, 1, &direction.x);
  glUniform3fv(3, 1, &up.x);
  glUniformMatrix4fv(4, 1, GL_FALSE, projection.m);
  glUniform3fv(5, 1, origin);
  glUniform1f(20, diagnosticView);
  glUniform1f(39, 0);
  glUniform1f(109, emissionScale);
  glUniform2fv(LOCATION_TEXEL_SIZE, 1, texel);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, images);
  for (int32_t i = 0; i < mesh.nodeCount; ++i) {
    const MeshNode& node = *mesh.node(i);
    if (const Skeleton* skeleton = mesh.skeletonOf(node)) {
      // The palette must be uploaded before the node tree is drawn; the next skinned node
      // overwrites it.
      DynArray<Mat4> palette = buildPosePalette(*skeleton, values);
      glUniformMatrix4fv(530, 1, GL_FALSE, node.bindShapeMatrix.m);
      glUniformMatrix4fv(534, palette.count, GL_FALSE, palette.items[0].m);
    }
    drawNodeTree(node, identityMatrix(1.0f), values);
  }
  // Left enabled, the depth test would carry over into the caller's later passes.
  glDisable(GL_DEPTH_TEST);
  gbuffer.unbindAndRestore();
}
