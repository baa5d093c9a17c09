// Drawing a loaded mesh headless with the mesh program into a G-buffer, the
// way the geometry pass does (palette per skinned top-level node, then the
// node tree), from an orbit camera. Shared by craft_view and the craft's
// picture test; not part of the show.
#pragma once
#include <string>

#include "gl/gl_entry_table.h"
#include "mesh/mesh.h"
#include "render/render_target.h"

struct PreviewCamera {
  Vec3 target{0, 0.8f, 0};
  float yawDegrees = 35;    // about y, 0 looks from +z (behind the craft)
  float pitchDegrees = 20;  // above the horizon
  float distance = 9;
  float fovDegrees = 40;

  Vec3 eye() const;
  Vec3 direction() const;
  Vec3 up() const;
};

// The mesh program (PROGRAM_MESH) from its three texts in `shaderDir`; 0
// with `error` set when a file cannot be read, a stage does not compile or
// the program does not link.
GLuint buildMeshProgram(const std::string& shaderDir, std::string& error);

// Clears the target (four colour textures and depth) and draws the mesh.
// diagnosticView is uniform 20 (0 the material, 1 normals, 2 texture
// coordinates); images is a GL_TEXTURE_2D_ARRAY for modes 1 and 2.
void drawMeshPreview(Mesh& mesh, const float* values, GLuint program, GLuint images, const PreviewCamera& camera,
                     RenderTarget& gbuffer, float diagnosticView, float emissionScale);
