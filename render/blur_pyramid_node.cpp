// The blur pyramid: 16 fullscreen draws alternating between the scratch and
// the output target, without beginPass/endPass or generated mipmaps.
#include "render/blur_pyramid_node.h"

#include "gl/gl_entry_table.h"
#include "render/pass_conventions.h"
#include "shaders/shader_program_table.h"
#include "shaders/uniform_locations.h"

// Blurs an input texture into a chain of ever smaller mip levels, with two fullscreen draws per
// level. Pass 0 lands in the scratch target and pass 1 in the node's output, which then feeds pass
// 0 of the next level. The constructor generates the scratch texture's smaller levels up front,
// because its trilinear minification filter needs a complete mip chain. The node owns the scratch
// target and deletes it.
BlurPyramidNode::BlurPyramidNode(int32_t width, int32_t height, bool renderOnce)
    : RenderNode(width, height, 1.0f, 1, true, renderOnce, false),
      program(PROGRAM_BLUR_PYRAMID),
      scratchTarget(new RenderTarget(width, height, 1, FLOAT_TEXELS, false)) {
  glBindTexture(GL_TEXTURE_2D, scratchTarget->colourTexture(0));
  glEnable(GL_TEXTURE_2D);
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);
}

BlurPyramidNode::~BlurPyramidNode() { delete scratchTarget; }

void BlurPyramidNode::render(float, int32_t) {
  if (skipsRender()) return;
  shaderPrograms.use(program);
  glActiveTexture(GL_TEXTURE0);
  uint32_t w = static_cast<uint32_t>(width);
  uint32_t h = static_cast<uint32_t>(height);
  RenderTarget* destination = scratchTarget;
  RenderTarget* other = target;
  for (int32_t level = 0; level < BLUR_PYRAMID_LEVELS; ++level) {
    setUniform1i(program, LOCATION_PYRAMID_LEVEL, level);
    setUniform2f(program, LOCATION_TEXEL_SIZE, 1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h));
    for (int32_t pass = 0; pass < 2; ++pass) {
      setUniform1i(program, LOCATION_PYRAMID_PASS, pass);
      // The first draw keeps the starting roles and reads the input; swapping before each later
      // one makes the texture just written the source.
      if (level != 0 || pass != 0) {
        RenderTarget* swapped = destination;
        destination = other;
        other = swapped;
      }
      destination->bindForDrawing();
      destination->setMipLevel(level, BLUR_PYRAMID_LEVELS);
      // setMipLevel left the destination's texture on unit 0 (the active
      // unit): the source replaces it.
      glBindTexture(GL_TEXTURE_2D, level == 0 && pass == 0 ? inputs.items[0] : other->colourTexture(0));
      drawFullscreenTriangle();
      destination->unbindAndRestore();
      destination->bindColourToUnit(GL_TEXTURE0, 0);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, BLUR_PYRAMID_LEVELS);
    }
    // A one-texel level ends the chain early: a 4x1 target stops after 4x1, 2x1 and 1x1. Clamping
    // at 1 keeps the shorter side from reaching 0, which the texel size would divide by.
    if (w * h == 1) break;
    w = w / 2 > 0 ? w / 2 : 1;
    h = h / 2 > 0 ? h / 2 : 1;
  }
  bindTextureToUnit(0, 0);
  glUseProgram(0);
  hasRendered = true;
}
