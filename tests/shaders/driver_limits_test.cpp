// The start-up check of the driver's limits: which offered values pass, and
// the one line that names the first unmet limit; on the real context the
// check passes (llvmpipe offers more than the show needs).
#include <gtest/gtest.h>

#include <cstring>

#include "shaders/driver_limits.h"
#include "devkit/gl_fixture.h"

TEST(DriverLimits, NamesTheFirstUnmetLimit) {
  struct Case {
    int32_t offered[DRIVER_LIMIT_COUNT];  // uniform locations, fragment units, vertex components
    const char* message;                  // nullptr: every limit met
  } cases[] = {
      {{1024, 18, 1095}, nullptr},  // exactly what the programs need
      {{81920, 32, 16384}, nullptr},
      {{1024, 16, 4096},
       "The graphics driver offers 16 texture units in a fragment shader (GL_MAX_TEXTURE_IMAGE_UNITS); the show needs "
       "18 (the scene programs 25 and 26)"},
      {{4096, 32, 1024},
       "The graphics driver offers 1024 uniform components in a vertex shader (GL_MAX_VERTEX_UNIFORM_COMPONENTS); "
       "the show needs 1095 (the mesh program 24)"},
      {{1023, 16, 1024},
       "The graphics driver offers 1023 uniform locations (GL_MAX_UNIFORM_LOCATIONS); the show needs 1024 (every "
       "program)"},
      {{0, 0, 0},
       "The graphics driver offers 0 uniform locations (GL_MAX_UNIFORM_LOCATIONS); the show needs 1024 (every program)"},
  };
  for (const Case& c : cases) {
    const char* message = unmetDriverLimitMessage(c.offered);
    if (!c.message) {
      EXPECT_EQ(message, nullptr) << message;
      continue;
    }
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message, c.message);
    EXPECT_EQ(std::strchr(message, '\n'), nullptr);
  }
}

TEST_F(GlTest, DriverLimitsPassOnThisDriver) {
  checkDriverLimits();  // ends the process when a limit is not met
  SUCCEED();
}
