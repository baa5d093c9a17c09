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

// The studio's window instead: a decorated, resizable window of width x
// height with the same GL context, the display mode left as it is and the
// cursor shown. Events are then taken with platformTakeEvent (Linux only).
void platformOpenResizableWindow(int32_t width, int32_t height, const char* title);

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

// Keys of platform events: letters and digits as their lower-case ASCII
// code, the others below.
enum PlatformKey : int32_t {
  KEY_OTHER = 0,
  KEY_ESCAPE = 256,
  KEY_SPACE,
  KEY_LEFT,
  KEY_RIGHT,
  KEY_UP,
  KEY_DOWN,
  KEY_PAGE_UP,
  KEY_PAGE_DOWN,
  KEY_HOME,
  KEY_F1,
  KEY_TAB,
};

struct PlatformEvent {
  // None: the queue was empty; Other: an event the studio has no use for.
  enum Kind { None, Other, Key, MouseDown, MouseUp, MouseMove, Resized, Quit };
  Kind kind = None;
  int32_t key = KEY_OTHER;  // Key: a letter, digit or PlatformKey
  bool shift = false;       // Key: a shift key was held
  bool control = false;     // Key: a Ctrl, Alt or Super key was held
  int32_t x = 0, y = 0;     // mouse: window pixels from the top left; Resized: drawable size
};

// Takes one waiting event of the resizable window; kind None when the queue
// is empty. Closing the window gives Quit (nothing ends the process here).
PlatformEvent platformTakeEvent();

// The size in pixels of the window's default framebuffer.
void platformDrawableSize(int32_t& width, int32_t& height);

// Presents the back buffer.
void platformSwapBuffers();

// Sets the swap interval of the current context (-1: late swaps tear instead
// of waiting a whole refresh; where adaptive sync is missing, plain vertical
// sync). The result is not examined.
void platformSetSwapInterval(int32_t interval);

// Address of a GL (or WGL) entry point of the current context, or null.
void* platformGetProcAddress(const char* name);

void platformSleep(uint32_t milliseconds);

// Ends the process with `code`, restoring the display mode first.
[[noreturn]] void platformExit(int code);

// Shows a one-line failure message (stderr, or a message box on Windows).
void platformShowError(const char* message);
// The name the lines above start with ("luminal" unless a tool that runs
// the engine sets its own, before anything can be said).
void platformSetProgramName(const char* name);
const char* platformProgramName();
// Writes a one-line warning and goes on (stderr; on Windows also the
// debugger's output: the show does not stop for it).
void platformShowWarning(const char* message);
