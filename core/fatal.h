// Ending the process on a failure the show cannot run past (a missing GL
// entry point, no window, an incomplete framebuffer, no memory). The message
// is one line; the platform shows it (stderr, or a message box on Windows),
// restores the display and exits with a non-zero code.
#pragma once

[[noreturn]] void fatalError(const char* message);
[[noreturn]] void fatalError2(const char* message, const char* detail);
