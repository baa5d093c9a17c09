// The table of GL limits the programs need and the start-up check against
// the driver's values. tests/shaders measures every program's use with the
// reference compiler and holds this table to it.
#include "shaders/driver_limits.h"

#include "gl/gl_entry_table.h"
#include "core/fatal.h"

const DriverLimit driverLimits[DRIVER_LIMIT_COUNT] = {
    // Every explicit location is below 1024, so the guarantee suffices.
    {GL_MAX_UNIFORM_LOCATIONS, "GL_MAX_UNIFORM_LOCATIONS", "uniform locations", 1024, 1024, "every program"},
    // Units 0 to 6 (pass inputs), 10 to 20 (environment levels), 30 and 31
    // (text and image layers) are fixed by the render graph.
    {GL_MAX_TEXTURE_IMAGE_UNITS, "GL_MAX_TEXTURE_IMAGE_UNITS", "texture units in a fragment shader", 16, 18,
     "the scene programs 25 and 26"},
    // mat4 palette[64] alone is 1024 components.
    {GL_MAX_VERTEX_UNIFORM_COMPONENTS, "GL_MAX_VERTEX_UNIFORM_COMPONENTS", "uniform components in a vertex shader",
     1024, 1095, "the mesh program 24"},
};

namespace {

struct Line {
  char text[256];
  int used = 0;
  void append(const char* s) {
    for (int i = 0; s[i] && used + 1 < static_cast<int>(sizeof text); ++i) text[used++] = s[i];
    text[used] = 0;
  }
  void append(int32_t n) {
    char digits[12];
    int count = 0;
    uint32_t v = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    do digits[count++] = static_cast<char>('0' + v % 10); while (v /= 10);
    if (n < 0) append("-");
    while (count > 0) {
      const char d[2] = {digits[--count], 0};
      append(d);
    }
  }
};

}  // namespace

const char* unmetDriverLimitMessage(const int32_t offered[DRIVER_LIMIT_COUNT]) {
  static Line line;
  for (int32_t i = 0; i < DRIVER_LIMIT_COUNT; ++i) {
    const DriverLimit& limit = driverLimits[i];
    if (offered[i] >= limit.needed) continue;
    line = Line{};
    line.append("The graphics driver offers ");
    line.append(offered[i]);
    line.append(" ");
    line.append(limit.what);
    line.append(" (");
    line.append(limit.glName);
    line.append("); the show needs ");
    line.append(limit.needed);
    line.append(" (");
    line.append(limit.usedBy);
    line.append(")");
    return line.text;
  }
  return nullptr;
}

void checkDriverLimits() {
  int32_t offered[DRIVER_LIMIT_COUNT];
  for (int32_t i = 0; i < DRIVER_LIMIT_COUNT; ++i) {
    GLint value = 0;
    glGetIntegerv(driverLimits[i].name, &value);
    offered[i] = value;
  }
  if (const char* message = unmetDriverLimitMessage(offered)) fatalError(message);
}
