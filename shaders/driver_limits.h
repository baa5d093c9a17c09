// The GL limits the show's programs need, in one place: what OpenGL 4.3
// guarantees and what the programs use where their interface (fixed texture
// units, the skinning palette) takes them above that guarantee. Start-up
// queries them and ends with a one-line message on a driver that offers
// less, instead of drawing a show without its scenes.
#pragma once
#include <cstdint>

struct DriverLimit {
  uint32_t name;        // the GL enum queried with glGetIntegerv
  const char* glName;   // its GL spelling, for the message
  const char* what;     // what it counts, for the message
  int32_t guaranteed;   // OpenGL 4.3's minimum
  int32_t needed;       // the most any program's stage uses
  const char* usedBy;   // which programs need it
};

constexpr int32_t DRIVER_LIMIT_COUNT = 3;
extern const DriverLimit driverLimits[DRIVER_LIMIT_COUNT];

// The one-line message for the first limit whose offered value (in table
// order) is below what the show needs, or nullptr when every limit is met.
// The line lives in a static buffer until the next call.
const char* unmetDriverLimitMessage(const int32_t offered[DRIVER_LIMIT_COUNT]);

// Queries every limit of the table on the current context and ends the
// process through fatalError when one is not met.
void checkDriverLimits();
