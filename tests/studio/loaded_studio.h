// The one studio that studio_gl_test's environment loads (headless, at the
// test picture size), for the test files built into that binary.
#pragma once

class Studio;

Studio* loadedStudio();
