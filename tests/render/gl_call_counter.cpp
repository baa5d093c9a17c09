// Interposed GL 1.1 texture calls (see gl_call_counter.h).
#include "tests/render/gl_call_counter.h"

#include <dlfcn.h>

#include "seam/gl.h"

// Counts calls to three GL texture functions by defining them under the driver's own names; each
// wrapper adds one and forwards its arguments unchanged. Nothing here resets the count, so compare
// it before and after.
int glTextureCallCount = 0;

namespace {
template <typename F>
F driver(const char* name) {
  // RTLD_NEXT searches only the objects loaded after this one; a default lookup could find the
  // wrapper itself and recurse.
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" {

void glBindTexture(GLenum target, GLuint texture) {
  static auto real = driver<void (*)(GLenum, GLuint)>("glBindTexture");
  ++glTextureCallCount;
  real(target, texture);
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const void* pixels) {
  static auto real =
      driver<void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>("glTexImage2D");
  ++glTextureCallCount;
  real(target, level, internalFormat, width, height, border, format, type, pixels);
}

void glTexParameteri(GLenum target, GLenum name, GLint value) {
  static auto real = driver<void (*)(GLenum, GLenum, GLint)>("glTexParameteri");
  ++glTextureCallCount;
  real(target, name, value);
}

}  // extern "C"
