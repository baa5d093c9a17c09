// Texture memory of a render graph, by node kind.
#include "tests/render/texture_memory.h"

#include <set>

#include "gl/gl_entry_table.h"
#include "render/blur_pyramid_node.h"
#include "render/feedback_node.h"
#include "render/mip_chain_node.h"
#include "render/particle_node.h"
#include "render/render_graph.h"
#include "render/temporal_node.h"

namespace {

// Adds up the bytes held by the textures of a render graph. The graph walk first collects texture
// names in a set, so a texture shared by several nodes or targets counts once, and then each name
// is measured by asking GL for its level sizes and format. Sizes come from the current GL context,
// not from the nodes' own fields.
size_t bytesPerTexel(GLint internalFormat) {
  switch (internalFormat) {
    case GL_RGBA32F: return 16;
    case GL_RGBA16F: return 8;
    case GL_R32I:
    case GL_RGBA8:
    case GL_DEPTH_COMPONENT32F:
    case GL_DEPTH_COMPONENT24: return 4;
    // An unlisted format is counted as four bytes, so its total is an estimate.
    default: return 4;
  }
}

void addTarget(std::set<uint32_t>& textures, const RenderTarget* target) {
  if (!target) return;
  for (int32_t i = 0; i < target->colourCount(); ++i) textures.insert(target->colourTexture(i));
  // Depth name 0 means there is no depth texture to count.
  if (target->depthTexture) textures.insert(target->depthTexture);
}

}  // namespace

size_t textureBytes(uint32_t texture) {
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, texture);
  size_t total = 0;
  for (GLint level = 0; level < 16; ++level) {
    GLint w = 0, h = 0, format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    // A level that was never specified reports size 0, which ends the chain before the 16-level
    // limit.
    if (w == 0 || h == 0) break;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_INTERNAL_FORMAT, &format);
    // A 512 x 256 level in GL_RGBA16F adds 512 * 256 * 8 = 1,048,576 bytes.
    total += static_cast<size_t>(w) * h * bytesPerTexel(format);
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return total;
}

size_t graphTextureBytes(const RenderGraph& graph) {
  std::set<uint32_t> textures;
  for (int32_t n = 0; n < graph.nodeCount(); ++n) {
    RenderNode* node = graph.node(n);
    addTarget(textures, node->target);
    // The node's main target is already in the set; this chain adds the textures that particular
    // node kinds keep besides it.
    if (auto* temporal = dynamic_cast<TemporalNode*>(node)) {
      textures.insert(temporal->historyTextures[0]);
      textures.insert(temporal->historyTextures[1]);
    } else if (auto* feedback = dynamic_cast<FeedbackNode*>(node)) {
      for (RenderTarget* state : feedback->stateTargets) addTarget(textures, state);
    } else if (auto* pyramid = dynamic_cast<BlurPyramidNode*>(node)) {
      addTarget(textures, pyramid->scratchTarget);
    } else if (auto* chain = dynamic_cast<MipChainNode*>(node)) {
      addTarget(textures, chain->pyramidTarget);
    } else if (auto* particles = dynamic_cast<ParticleNode*>(node)) {
      for (RenderTarget* state : particles->stateTargets) addTarget(textures, state);
    }
  }
  size_t total = 0;
  for (uint32_t texture : textures) total += textureBytes(texture);
  return total;
}
