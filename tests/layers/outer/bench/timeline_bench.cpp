// A benchmark may not use the tests' support.
#include "tests/support/gl_fixture.h"
