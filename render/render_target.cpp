// Render target creation, nesting binds, mip-level drawing and resizing.
#include "render/render_target.h"

#include "gl/gl_entry_table.h"
#include "core/fatal.h"

namespace {

// Acts on the texture bound to the active unit, so the caller binds first. Only level 0 gets
// storage in this class, and GL's default mipmapped minifying filter would make such a texture
// incomplete.
void setSamplingParameters() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GL_MIRRORED_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
}

// The text ends up in the constructor's fatal message. The default also covers 0, which GL returns
// when the check itself fails.
const char* statusName(GLenum status) {
  switch (status) {
    case GL_FRAMEBUFFER_UNDEFINED: return "undefined";
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "incomplete attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "missing attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER: return "incomplete draw buffer";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER: return "incomplete read buffer";
    case GL_FRAMEBUFFER_UNSUPPORTED: return "unsupported";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE: return "incomplete multisample";
    case GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS: return "incomplete layer targets";
    default: return "unknown status";
  }
}

}  // namespace

RenderTarget::RenderTarget(int32_t width, int32_t height, int32_t colourCount, bool floatFormat, bool hasDepth)
    : previousFramebuffer(0),
      floatFormat(floatFormat),
      hasDepth(hasDepth),
      framebuffer(),
      depthTexture(0),
      colourTextures(),
      savedViewport(),
      level(0),
      width(width),
      height(height),
      colourTextureCount(colourCount) {
  // The texture names live in a fixed array: more would write past it.
  if (colourCount < 0 || colourCount > MAX_COLOUR_TEXTURES)
    fatalError("A render target asks for more than 16 colour textures.");
  framebuffer.create();

  GLenum drawBuffers[MAX_COLOUR_TEXTURES];
  if (colourCount > 0) glGenTextures(colourCount, colourTextures);
  for (int32_t i = 0; i < colourCount; ++i) {
    glBindTexture(GL_TEXTURE_2D, colourTextures[i]);
    setSamplingParameters();
    allocateColour(colourTextures[i]);
  }
  if (hasDepth) {
    glGenTextures(1, &depthTexture);
    glBindTexture(GL_TEXTURE_2D, depthTexture);
    setSamplingParameters();
    // With comparison off, a shader samples the stored depth itself and not the result of a depth
    // test.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    allocateDepth(depthTexture);
  }

  framebuffer.bind();
  for (int32_t i = 0; i < colourCount; ++i) {
    framebuffer.attach(GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, colourTextures[i], 0);
    drawBuffers[i] = GL_COLOR_ATTACHMENT0 + i;
  }
  if (hasDepth) framebuffer.attach(GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture, 0);
  // Fragment output i goes to colour attachment i; a count of 2 lists attachments 0 and 1. The
  // list is framebuffer state, so it is set once and still holds when attachColour or setMipLevel
  // swaps what is attached.
  glDrawBuffers(colourCount, drawBuffers);

  // The check looks at the bound framebuffer, so the result is taken before unbinding and judged
  // afterwards.
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  framebuffer.unbind();
  // Drawing into an incomplete framebuffer would silently show nothing for
  // the rest of the run: stop here and say why.
  if (status != GL_FRAMEBUFFER_COMPLETE)
    fatalError2("A render target's framebuffer is incomplete", statusName(status));
}

RenderTarget::~RenderTarget() {
  if (depthTexture != 0) glDeleteTextures(1, &depthTexture);
  if (colourTextureCount > 0) glDeleteTextures(colourTextureCount, colourTextures);
  framebuffer.destroy();
}

// Takes the size from the width and height fields, so these must be up to date before the call.
// Leaves the texture bound on the active unit, with undefined contents.
void RenderTarget::allocateColour(uint32_t texture) const {
  glBindTexture(GL_TEXTURE_2D, texture);
  if (floatFormat)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
  else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

void RenderTarget::allocateDepth(uint32_t texture) const {
  glBindTexture(GL_TEXTURE_2D, texture);
  // The pixel type in either call describes only client data. None is passed, so the internal
  // format alone decides the depth precision.
  if (floatFormat)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, width, height, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE,
                 nullptr);
}

// The shift rounds down as GL does for mip sizes: a 1920 by 1080 target at level 4 gets a viewport
// of 120 by 67.
void RenderTarget::setViewportForLevel() const { glViewport(0, 0, width >> level, height >> level); }

// Both queries must come before the viewport and framebuffer change, or the target would save its
// own state. Each target has room for one saved state, so different targets nest like a stack: the
// last one bound must be the first unbound.
void RenderTarget::bindForDrawing() {
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
  glGetIntegerv(GL_VIEWPORT, savedViewport);
  setViewportForLevel();
  framebuffer.bind();
}

void RenderTarget::unbindAndRestore() {
  framebuffer.unbind();
  glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
  // This bind comes last because it decides where drawing goes next: back to an enclosing target,
  // or to the screen if the saved name is 0.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
}

// Leaves the given unit active, so texture calls that follow act on this texture; setMipLevel
// relies on that for its parameters.
void RenderTarget::bindColourToUnit(uint32_t unit, int32_t i) const {
  glActiveTexture(unit);
  glBindTexture(GL_TEXTURE_2D, colourTextures[i]);
}

void RenderTarget::attachColour(int32_t i, uint32_t texture) {
  framebuffer.attach(GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, texture, 0);
}

// For newLevel 3, base and max level both become 2, level 3 is attached, and a width of 1024 gives
// a viewport 128 wide. Keeping the written level out of the sampled range avoids a feedback loop.
// The levels must already have storage, since this class allocates level 0 only.
void RenderTarget::setMipLevel(int32_t newLevel, int32_t levelCount) {
  for (int32_t i = 0; i < colourTextureCount; ++i) {
    bindColourToUnit(GL_TEXTURE0 + i, i);
    if (newLevel == 0) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
      // Levels count from 0, so a levelCount of 5 makes 4 the last level. The count is used only
      // in this branch.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levelCount - 1);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
      // Sampling sees only the level below the one being written.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, newLevel - 1);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, newLevel - 1);
    }
    framebuffer.attach(GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, colourTextures[i], newLevel);
  }
  // The level outlives the pass: later calls of bindForDrawing use its viewport until setMipLevel
  // is called again, so a caller finishes with level 0 to get the full size back.
  level = newLevel;
  setViewportForLevel();
}

// The new size is stored first because the allocation helpers read it from the fields. Names,
// attachments and sampling parameters survive, but the old image is lost. Higher mip levels are
// not touched here and must be regenerated from the new level 0.
void RenderTarget::resize(int32_t newWidth, int32_t newHeight) {
  if (newWidth == width && newHeight == height) return;
  width = newWidth;
  height = newHeight;
  for (int32_t i = 0; i < colourTextureCount; ++i) allocateColour(colourTextures[i]);
  if (hasDepth) allocateDepth(depthTexture);
}
