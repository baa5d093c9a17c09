// The window system on Linux, through SDL2: a borderless fullscreen window in
// the 1280x720 60 Hz display mode, a GL 4.3 compatibility context, the hidden
// cursor and the keyboard. The display mode is restored on every way out:
// platformExit, a normal return from main, and fatal signals (through
// restore_on_signal.h: nothing of SDL runs inside a signal handler).
//
// With SDL_VIDEODRIVER=offscreen the same code gives a headless context
// (Mesa llvmpipe through EGL), which the tests and tools use. Without a
// display and without that request the show ends with a message (code 1).
#include <SDL2/SDL.h>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "seam/gl.h"
#include "platform/linux/restore_on_signal.h"
#include "platform/linux/scaled_present.h"
#include "seam/window.h"

namespace {
// Opens an SDL window with a GL context, turns SDL events into the program's messages, and undoes
// the display change at exit. One of the two open functions runs first and fills the shared window
// and context; platformShowWindow then reveals the window and measures it. After that the caller
// polls events and swaps buffers, with the scaler run before each swap. Startup failures end the
// process through platformExit, so later code relies on a valid window and context.
SDL_Window* window = nullptr;
SDL_GLContext context = nullptr;
bool quitPosted = false;
bool resizableWindow = false;  // the studio's window: it presents the picture itself
ScaledPresent scaled;

// Reached from exit, from signals and from platformExit, so it may run twice: the cleared pointer
// makes a later run skip the window calls. Those calls need a live window and therefore come
// before SDL_Quit.
void restoreDisplay() {
  if (window) {
    SDL_SetWindowFullscreen(window, 0);
    SDL_ShowCursor(SDL_ENABLE);
  }
  SDL_Quit();
  window = nullptr;
}

// A signal that ends a headless run (the tools, the tests) is answered on
// the restorer's thread while the main thread may be drawing: the offscreen
// driver has no display mode to put back, and shutting SDL down under the
// drawing thread's context blocks until the handler gives up, so the run
// would end without its line.
bool offscreenVideo = false;
void restoreDisplayOnSignal() {
  if (!offscreenVideo) restoreDisplay();
}

void installRestoreHandlers() {
  std::atexit(restoreDisplay);
  installRestoreOnSignals(restoreDisplayOnSignal);
}

[[noreturn]] void failWithSdl(const char* what) {
  char line[512];
  // SDL's error text is copied before platformExit shuts SDL down; anything past 511 characters is
  // cut.
  std::snprintf(line, sizeof line, "%s: %s", what, SDL_GetError());
  platformShowError(line);
  platformExit(1);
}

bool headless() {
  // The driver name is null until the video system has started, and that counts as not headless,
  // so this is meaningful only after SDL_Init.
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "offscreen") == 0;
}

// The offscreen driver only when SDL_VIDEODRIVER names it (the tests and
// tools do): without a display SDL would fall back to it by itself, and the
// show would play with no window.
bool headlessAsked() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked && std::strcmp(asked, "offscreen") == 0;
}

const char* environment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// libwayland reaches its socket through XDG_RUNTIME_DIR unless
// WAYLAND_DISPLAY is a full path; without either it cannot connect, and
// says so on stderr by itself while SDL probes it.
bool waylandReachable() {
  const char* wayland = environment("WAYLAND_DISPLAY");
  return environment("XDG_RUNTIME_DIR") || (wayland && wayland[0] == '/');
}

// The message names the cause the environment shows: nothing to connect
// to, or a display named that did not answer.
[[noreturn]] void failWithoutDisplay() {
  const char* x = environment("DISPLAY");
  const char* wayland = waylandReachable() ? environment("WAYLAND_DISPLAY") : nullptr;
  char line[512];
  if (x && wayland) {
    std::snprintf(line, sizeof line,
                  "no display to show on: neither the X server at DISPLAY=%s nor the Wayland compositor at "
                  "WAYLAND_DISPLAY=%s answers",
                  x, wayland);
  } else if (x) {
    std::snprintf(line, sizeof line, "no display to show on: no X server answers at DISPLAY=%s", x);
  } else if (wayland) {
    std::snprintf(line, sizeof line, "no display to show on: no Wayland compositor answers at WAYLAND_DISPLAY=%s",
                  wayland);
  } else {
    std::snprintf(line, sizeof line, "no display to show on: DISPLAY is not set (nor WAYLAND_DISPLAY)");
  }
  platformShowError(line);
  platformExit(1);
}

// SDL reads the GL attributes while creating the window, so they are set first. The window starts
// hidden until platformShowWindow. A null return is left to the callers, which retry with fewer
// depth bits.
SDL_Window* createWindow(int32_t width, int32_t height, int depthBits, bool resizable = false,
                         const char* title = "watched best in FULLQELT") {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if (resizable) {
    flags |= SDL_WINDOW_RESIZABLE;
  } else {
    flags |= SDL_WINDOW_BORDERLESS;
    if (!headless()) flags |= SDL_WINDOW_FULLSCREEN;
  }
  return SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
}

// Asks for width x height at 60 Hz; keeps whatever the desktop grants.
void requestDisplayMode(int32_t width, int32_t height) {
  SDL_DisplayMode wanted{SDL_PIXELFORMAT_RGB888, width, height, 60, nullptr};
  SDL_DisplayMode closest;
  int display = SDL_GetWindowDisplayIndex(window);
  // SDL looks for a mode at least as large as the one asked for and returns null if there is none;
  // the exact request is then passed on. A negative display index falls back to display 0.
  if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &wanted, &closest)) {
    SDL_SetWindowDisplayMode(window, &closest);
  } else {
    SDL_SetWindowDisplayMode(window, &wanted);
  }
}

void checkContextVersion() {
  GLint major = 0, minor = 0, profile = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  bool compatible = (profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0;
  // Version 4.3 becomes 43, so 4.6 (46) passes and 3.3 (33) does not. The compatibility bit
  // matters too, because ScaledPresent draws with glBegin and the matrix stacks. Needs a current
  // context.
  if (major * 10 + minor < 43 || !compatible) {
    char line[256];
    std::snprintf(line, sizeof line, "needs an OpenGL 4.3 compatibility context, got %d.%d (%s)", major, minor,
                  reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    platformShowError(line);
    platformExit(1);
  }
}

void* unusedWglShim() { return nullptr; }
}  // namespace

void platformOpenDisplay(int32_t width, int32_t height) {
  // Wayland that cannot be reached is not probed (libwayland would print a
  // line of its own); X11 is then the one driver to try.
  if (!environment("SDL_VIDEODRIVER") && !waylandReachable()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (headlessAsked()) failWithSdl("cannot start the video system");
    failWithoutDisplay();
  }
  if (headless() && !headlessAsked()) failWithoutDisplay();
  offscreenVideo = headless();
  installRestoreHandlers();
  window = createWindow(width, height, 32);
  if (!window) window = createWindow(width, height, 24);
  if (!window) failWithSdl("cannot open the window");
  if (!headless()) {
    requestDisplayMode(width, height);
    setMainThreadTakesSignals(true);  // its message turns restore the mode
  }
  scaled.setPicture(width, height);
  SDL_ShowCursor(SDL_DISABLE);
  context = SDL_GL_CreateContext(window);
  if (!context) failWithSdl("cannot create an OpenGL 4.3 compatibility context");
  SDL_GL_MakeCurrent(window, context);
  checkContextVersion();
}

// Leaves the cursor visible, requests no display mode and never configures the scaler, which
// therefore stays inactive and lets swaps pass unchanged.
void platformOpenResizableWindow(int32_t width, int32_t height, const char* title) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) failWithSdl("cannot start the video system");
  installRestoreHandlers();
  window = createWindow(width, height, 32, true, title);
  if (!window) window = createWindow(width, height, 24, true, title);
  if (!window) failWithSdl("cannot open the window");
  resizableWindow = true;
  context = SDL_GL_CreateContext(window);
  if (!context) failWithSdl("cannot create an OpenGL 4.3 compatibility context");
  SDL_GL_MakeCurrent(window, context);
  checkContextVersion();
}

void platformShowWindow() {
  SDL_ShowWindow(window);
  SDL_RaiseWindow(window);
  int drawableWidth = 0, drawableHeight = 0;
  // Measured after showing, so the scaler sees the size the desktop actually gave.
  SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (!resizableWindow) scaled.configure(width, height, drawableWidth, drawableHeight);
}

PlatformMessage platformTakeMessage() {
  endOnPendingSignal();
  SDL_Event event;
  if (!SDL_PollEvent(&event)) {
    if (quitPosted) {
      quitPosted = false;
      return PlatformMessage::Quit;
    }
    return PlatformMessage::None;
  }
  switch (event.type) {
    case SDL_QUIT:
      platformExit(0);  // the window is gone: end at once
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) platformExit(0);
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !resizableWindow) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        scaled.configure(event.window.data1, event.window.data2, w, h);
      }
      break;
    case SDL_KEYDOWN:
      if (event.key.keysym.sym == SDLK_ESCAPE) quitPosted = true;
      break;
    default:
      break;
  }
  return PlatformMessage::Handled;
}

namespace {
int32_t platformKeyOf(SDL_Keycode sym) {
  // SDL's codes for these keys are their ASCII values, so the A key gives 97 with or without
  // Shift; platformTakeEvent reports Shift separately.
  if ((sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9)) return static_cast<int32_t>(sym);
  switch (sym) {
    case SDLK_ESCAPE: return KEY_ESCAPE;
    case SDLK_SPACE: return KEY_SPACE;
    case SDLK_LEFT: return KEY_LEFT;
    case SDLK_RIGHT: return KEY_RIGHT;
    case SDLK_UP: return KEY_UP;
    case SDLK_DOWN: return KEY_DOWN;
    case SDLK_PAGEUP: return KEY_PAGE_UP;
    case SDLK_PAGEDOWN: return KEY_PAGE_DOWN;
    case SDLK_HOME: return KEY_HOME;
    case SDLK_F1: return KEY_F1;
    case SDLK_TAB: return KEY_TAB;
    default: return KEY_OTHER;
  }
}
}  // namespace

PlatformEvent platformTakeEvent() {
  PlatformEvent out;
  SDL_Event event;
  if (!SDL_PollEvent(&event)) return out;
  out.kind = PlatformEvent::Other;
  switch (event.type) {
    case SDL_QUIT:
      out.kind = PlatformEvent::Quit;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) out.kind = PlatformEvent::Quit;
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        out.kind = PlatformEvent::Resized;
        SDL_GL_GetDrawableSize(window, &out.x, &out.y);
      }
      break;
    case SDL_KEYDOWN:
      out.kind = PlatformEvent::Key;
      out.key = platformKeyOf(event.key.keysym.sym);
      out.shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
      out.control = (event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.button != SDL_BUTTON_LEFT) break;
      out.kind = event.type == SDL_MOUSEBUTTONDOWN ? PlatformEvent::MouseDown : PlatformEvent::MouseUp;
      out.x = event.button.x;
      out.y = event.button.y;
      break;
    case SDL_MOUSEMOTION:
      out.kind = PlatformEvent::MouseMove;
      out.x = event.motion.x;
      out.y = event.motion.y;
      break;
    default:
      break;
  }
  return out;
}

void platformDrawableSize(int32_t& width, int32_t& height) {
  width = height = 0;
  if (window) SDL_GL_GetDrawableSize(window, &width, &height);
}

void platformSwapBuffers() {
  // Has to come before the swap, after which the back buffer's contents are undefined.
  scaled.apply();
  SDL_GL_SwapWindow(window);
}

void platformSetSwapInterval(int32_t interval) {
  if (SDL_GL_SetSwapInterval(interval) == 0) return;
  // No adaptive sync here: plain vertical sync is the nearest.
  if (interval < 0) SDL_GL_SetSwapInterval(1);
}

void* platformGetProcAddress(const char* name) {
  if (std::strncmp(name, "wgl", 3) == 0) {
    // The table's three WGL entries: never called here (SDL made the context
    // and platformSetSwapInterval sets the interval). Present so the table
    // is complete.
    return reinterpret_cast<void*>(&unusedWglShim);
  }
  return SDL_GL_GetProcAddress(name);
}

void platformSleep(uint32_t milliseconds) { SDL_Delay(milliseconds); }

void platformExit(int code) {
  restoreDisplay();
  // _exit does not flush stdio, so buffered output would be lost without these calls.
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(code);
}

namespace {
const char* programName = "luminal";
}

void platformSetProgramName(const char* name) { programName = name; }
const char* platformProgramName() { return programName; }

void platformShowError(const char* message) { std::fprintf(stderr, "%s: %s\n", programName, message); }

void platformShowWarning(const char* message) { std::fprintf(stderr, "%s: warning: %s\n", programName, message); }
