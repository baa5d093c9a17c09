// The mip chain: one draw per pyramid level, then the resolve pass.
#include "render/mip_chain_node.h"

#include "core/demo_globals.h"
#include "gl/gl_entry_table.h"
#include "render/pass_conventions.h"
#include "shaders/shader_program_table.h"
#include "shaders/uniform_bindings.h"
#include "shaders/uniform_locations.h"

// Builds an image pyramid and composes the node's output from it. The constructor allocates the
// levels once; render fills level 0 from the node's inputs, then each further level from the one
// before, and ends with the resolve draw. That draw relies on the texture bindings left by the
// pyramid loop.
int32_t mipChainLevels(int32_t width, int32_t height) {
  int32_t levels = 1;
  // Counts halvings down to 1, up to the cap: 100 passes 50, 25, 12, 6 and 3 to reach 1, giving 7
  // levels, while 1920 stops at 9.
  for (int32_t size = width > height ? width : height; size > 1 && levels < MIP_CHAIN_LEVELS; size /= 2) ++levels;
  return levels;
}

MipChainNode::MipChainNode(int32_t width, int32_t height, float scale)
    : RenderNode(width, height, scale, 1, false, false, false),
      pyramidTarget(
          new RenderTarget(scaledSize(screenWidth, scale), scaledSize(screenHeight, scale), 2, FLOAT_TEXELS, false)),
      levelCount(mipChainLevels(pyramidTarget->width, pyramidTarget->height)) {
  for (int32_t i = 0; i < pyramidTarget->colourCount(); ++i) {
    glBindTexture(GL_TEXTURE_2D, pyramidTarget->colourTexture(i));
    glEnable(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levelCount - 1);
    // Must follow the level limits: it allocates the smaller levels, up to levelCount − 1, that
    // render later draws into.
    glGenerateMipmap(GL_TEXTURE_2D);
  }
}

MipChainNode::~MipChainNode() { delete pyramidTarget; }

void MipChainNode::render(float, int32_t) {
  const float passWidth = static_cast<float>(width) / scale;
  const float passHeight = static_cast<float>(height) / scale;
  int32_t program = PROGRAM_REFLECTION_PYRAMID;

  pyramidTarget->bindForDrawing();
  bindInputs(inputs);
  bindContextImages();
  shaderPrograms.use(program);
  applyParamBindings(program);
  setUniform2f(program, LOCATION_TEXEL_SIZE, 1.0f / passWidth, 1.0f / passHeight);
  setUniform1f(program, LOCATION_PASS_VALUE, 0.0f);
  drawFullscreenTriangle();

  // Replaces inputs 0 and 1 only after level 0 has been drawn from them; inputs from unit 2
  // upwards stay bound.
  pyramidTarget->bindColourToUnit(GL_TEXTURE0, 0);
  pyramidTarget->bindColourToUnit(GL_TEXTURE1, 1);
  for (int32_t level = 1; level < levelCount; ++level) {
    pyramidTarget->setMipLevel(level, levelCount);
    // Level 3 gives texels = 8 and a pass value of 2, the level it reads.
    float texels = static_cast<float>(1 << level);
    setUniform2f(program, LOCATION_TEXEL_SIZE, texels / passWidth, texels / passHeight);
    setUniform1f(program, LOCATION_PASS_VALUE, static_cast<float>(level - 1));
    drawFullscreenTriangle();
  }
  glUseProgram(0);
  // The next render starts drawing without choosing a level, so the target must be left on level
  // 0.
  pyramidTarget->setMipLevel(0, levelCount);
  pyramidTarget->unbindAndRestore();

  program = PROGRAM_REFLECTION_RESOLVE;
  beginPass();
  shaderPrograms.use(program);
  applyParamBindings(program);
  setUniform2f(program, LOCATION_TEXEL_SIZE, 1.0f / passWidth, 1.0f / passHeight);
  drawFullscreenTriangle();
  endPass();
}
