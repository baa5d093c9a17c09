// RenderTarget: an off-screen drawing surface, one framebuffer with up to 16
// colour textures and an optional depth texture, all 2D and of one size.
// Binding remembers the framebuffer and viewport that were current and
// unbinding puts them back, so passes can nest. Main (GL) thread only.
#pragma once
#include <cstdint>

#include "render/framebuffer.h"

constexpr int32_t MAX_COLOUR_TEXTURES = 16;

// The two texel formats of a target, the values of its `floatFormat` flag.
constexpr bool FLOAT_TEXELS = true;  // RGBA32F colour, DEPTH_COMPONENT32F depth
constexpr bool BYTE_TEXELS = false;  // RGBA8 colour, DEPTH_COMPONENT24 depth

class RenderTarget {
 public:
  int32_t previousFramebuffer;
  bool floatFormat;  // FLOAT_TEXELS or BYTE_TEXELS
  bool hasDepth;
  Framebuffer framebuffer;
  uint32_t depthTexture;  // 0 without depth
  uint32_t colourTextures[MAX_COLOUR_TEXTURES];
  int32_t savedViewport[4];
  int32_t level;  // mip level attached for drawing
  int32_t width;  // size of level 0
  int32_t height;
  int32_t colourTextureCount;

  // An incomplete framebuffer ends the process with a message.
  RenderTarget(int32_t width, int32_t height, int32_t colourCount, bool floatFormat, bool hasDepth);
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // Drawing goes to this target at its current `level`, viewport reduced to
  // that level's size. Not to be called twice without unbindAndRestore.
  void bindForDrawing();
  void unbindAndRestore();

  uint32_t colourTexture(int32_t i) const { return colourTextures[i]; }
  int32_t colourCount() const { return colourTextureCount; }
  // `unit` is the GL enum GL_TEXTURE0 + n.
  void bindColourToUnit(uint32_t unit, int32_t i) const;
  void bindFirstColourToUnit(uint32_t unit) const { bindColourToUnit(unit, 0); }

  // Attaches an outside texture (level 0) at colour attachment i of the bound
  // framebuffer, in place of the target's own texture in that slot.
  void attachColour(int32_t i, uint32_t texture);
  // Draws into mip `level` of every colour texture while sampling can see
  // only the level below (level 0: the whole chain of `levelCount` levels,
  // trilinear). The target must be bound; the colour textures are left
  // bound on units 0 … colourCount − 1.
  void setMipLevel(int32_t level, int32_t levelCount);
  // Reallocates level 0 of every texture; the same size is a no-op.
  void resize(int32_t width, int32_t height);

 private:
  void allocateColour(uint32_t texture) const;
  void allocateDepth(uint32_t texture) const;
  void setViewportForLevel() const;
};
