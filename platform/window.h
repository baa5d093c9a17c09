// The seam between the engine and the window system: display mode, window,
// GL context, messages, presentation, time and ending the process. One
// implementation per platform (platform/win32, platform/linux); the engine
// calls these and nothing else of the operating system for its window.
#pragma once
#include <cstdint>

// Switches the display to width x height, 32 bits, 60 Hz, opens the
// borderless fullscreen window with its GL 4.3 compatibility context (made
// current) and hides the cursor. The window is not shown yet. A window or
// context that cannot be made ends the process with a message.
void platformOpenDisplay(int32_t width, int32_t height);

// Shows the window opened by platformOpenDisplay.
void platformShowWindow();

enum class PlatformMessage {
  None,     // the queue was empty
  Handled,  // one message was taken and handled
  Quit,     // the quit request (Escape) was taken
};

// Takes and handles at most one waiting message. Escape posts the quit
// request; other keys are consumed; closing the window ends the process.
PlatformMessage platformTakeMessage();

// Presents the back buffer.
void platformSwapBuffers();

// Address of a GL (or WGL) entry point of the current context, or null.
void* platformGetProcAddress(const char* name);

void platformSleep(uint32_t milliseconds);

// Ends the process with `code`, restoring the display mode first.
[[noreturn]] void platformExit(int code);

// Shows a one-line failure message (stderr, or a message box on Windows).
void platformShowError(const char* message);
// Writes a one-line warning and goes on (stderr; on Windows also the
// debugger's output: the show does not stop for it).
void platformShowWarning(const char* message);
