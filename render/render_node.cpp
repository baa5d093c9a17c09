// The render node base: target creation, pass begin and end, resizing.
#include "render/render_node.h"

#include "gl/gl_entry_table.h"
#include "render/load_slices.h"
#include "render/pass_conventions.h"

// Gives each node kind its target and the steps around drawing into it. The constructor sizes the
// target by scale and prepares its mip chains; beginPass binds it, and endPass releases it and
// rebuilds the mip levels from the new picture. With colour count 0 there is no target, and resize
// and both pass calls leave framebuffers alone.
RenderNode::RenderNode(int32_t width, int32_t height, float scale, int32_t colourCount, bool mipmaps, bool renderOnce,
                       bool hasDepth)
    : target(nullptr),
      inputs(),
      width(width),
      height(height),
      renderOnce(renderOnce),
      hasRendered(false),
      mipmaps(mipmaps),
      scale(scale),
      sendsNodeIndex(false) {
  if (colourCount > 0)
    target = new RenderTarget(scaledSize(width, scale), scaledSize(height, scale), colourCount, FLOAT_TEXELS, hasDepth);
  if (mipmaps && target) {
    for (int32_t i = 0; i < target->colourCount(); ++i) {
      glBindTexture(GL_TEXTURE_2D, target->colourTexture(i));
      glEnable(GL_TEXTURE_2D);
      // Gives each texture its full chain at once, since the mipmap filter set below needs
      // complete levels to sample.
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    }
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

RenderNode::~RenderNode() { delete target; }

void RenderNode::resize(int32_t newWidth, int32_t newHeight) {
  width = newWidth;
  height = newHeight;
  // Scales from the unscaled size each time, so repeated resizes do not pile up rounding.
  if (target) target->resize(scaledSize(newWidth, scale), scaledSize(newHeight, scale));
}

void RenderNode::beginPass() {
  if (target) target->bindForDrawing();
}

void generateMipmaps(const RenderTarget& target) {
  for (int32_t i = 0; i < target.colourCount(); ++i) {
    glBindTexture(GL_TEXTURE_2D, target.colourTexture(i));
    glEnable(GL_TEXTURE_2D);
    glGenerateMipmap(GL_TEXTURE_2D);
  }
}

void RenderNode::endPass() {
  if (target) {
    // The target is released before its textures are read to build the mip levels.
    target->unbindAndRestore();
    if (mipmaps) {
      endLoadSlice();  // the mip chain waits for the pass: while loading, with the window answered
      generateMipmaps(*target);
    }
  }
  // Runs without a target too, so the active unit is left with no 2D texture after each pass.
  glBindTexture(GL_TEXTURE_2D, 0);
}

void RenderNode::addInputsFrom(const RenderNode& other) {
  // Appends after existing inputs; `other` must have a target.
  for (int32_t i = 0; i < other.target->colourCount(); ++i) inputs.push(other.target->colourTexture(i));
}
