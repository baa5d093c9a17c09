// The window system on Windows: the window class "watched best in FULLQELT",
// the 1280x720x32 60 Hz display mode (CDS_FULLSCREEN: Windows restores it
// when the process ends), a WS_POPUP window, the fixed pixel format, a
// wglCreateContext context, and the message loop's window procedure.
#include <windows.h>

#include <cstddef>
#include <cstdio>

#include "gl/gl_entry_table.h"
#include "seam/gl.h"
#include "seam/window.h"

namespace {
const char kClassName[] = "watched best in FULLQELT";
// The show's own name, as the caption of its message boxes.
const char kShowName[] = "LUMINAL";
HDC deviceContext = nullptr;
HWND window = nullptr;

const PIXELFORMATDESCRIPTOR kPixelFormat = {
    40,    // nSize
    1,     // nVersion
    0x25,  // PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER
    0,     // PFD_TYPE_RGBA
    32,    // cColorBits
    0, 0, 0, 0, 0, 0,
    8,  // cAlphaBits
    0,  // cAlphaShift
    0, 0, 0, 0, 0,
    32,  // cDepthBits
    0,   // cStencilBits
    0,   // cAuxBuffers
    0,   // PFD_MAIN_PLANE
    0,   // bReserved
    0, 0, 0,
};

// The records handed to Windows have fixed sizes; a header or packing change
// in the cross compiler shows here rather than as a refused call at run time.
static_assert(sizeof(WNDCLASSEXA) == 48, "window class record");
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "pixel format record");
static_assert(offsetof(DEVMODEA, dmDisplayFrequency) + sizeof(DWORD) == 124,
              "the 124-byte display mode request ends with the frequency");
static_assert((WS_POPUP | WS_VISIBLE | WS_MAXIMIZE) == 0x91000000u, "window style");
static_assert((DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY) == 0x5C0000, "mode fields");
static_assert((PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER) == 0x25, "pixel format flags");

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      ExitProcess(0);
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) PostQuitMessage(0);
      return 0;  // every key is consumed
    case WM_KEYUP:
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

[[noreturn]] void fail(const char* what) {
  platformShowError(what);
  platformExit(1);
}

// "major.minor" at the start of a GL_VERSION string; 0.0 when unreadable.
void parseGlVersion(const char* text, int& major, int& minor) {
  major = minor = 0;
  if (!text) return;
  while (*text >= '0' && *text <= '9') major = major * 10 + (*text++ - '0');
  if (*text++ != '.') return;
  while (*text >= '0' && *text <= '9') minor = minor * 10 + (*text++ - '0');
}

// The version comes from the GL_VERSION string rather than GL_MAJOR_VERSION,
// which a 1.1 context (the GDI fallback of a machine without a GL driver)
// does not know. A core-only driver reports the core profile bit and cannot
// run the show's fixed-function and display-list drawing.
void checkContextVersion() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  parseGlVersion(version, major, minor);
  GLint profile = 0;
  if (major * 10 + minor >= 32) glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  if (major * 10 + minor < 43 || (profile & GL_CONTEXT_CORE_PROFILE_BIT)) {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    char line[256];
    std::snprintf(line, sizeof line, "needs an OpenGL 4.3 compatibility context, got %d.%d (%s, %s)", major, minor,
                  version ? version : "no version", renderer ? renderer : "no renderer");
    fail(line);
  }
}
}  // namespace

void platformOpenDisplay(int32_t width, int32_t height) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof(WNDCLASSEXA);  // 48
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassExA(&windowClass)) fail("cannot register the window class");

  DEVMODEA mode;
  ZeroMemory(&mode, 124);
  mode.dmSize = 124;
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  mode.dmBitsPerPel = 32;
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  mode.dmDisplayFrequency = 60;
  ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN);

  window = CreateWindowExA(0, kClassName, kClassName, WS_POPUP | WS_VISIBLE | WS_MAXIMIZE, CW_USEDEFAULT,
                           CW_USEDEFAULT, width, height, nullptr, nullptr, instance, nullptr);
  ShowCursor(FALSE);
  if (!window) fail("cannot open the window");

  deviceContext = GetDC(window);
  SetPixelFormat(deviceContext, ChoosePixelFormat(deviceContext, &kPixelFormat), &kPixelFormat);
  HGLRC context = wglCreateContext(deviceContext);
  if (!context || !wglMakeCurrent(deviceContext, context)) fail("cannot create an OpenGL context");

  checkContextVersion();
}

void platformShowWindow() {
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
}

PlatformMessage platformTakeMessage() {
  MSG message = {};
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return PlatformMessage::None;
  if (message.message == WM_QUIT) return PlatformMessage::Quit;
  TranslateMessage(&message);
  DispatchMessageA(&message);
  return PlatformMessage::Handled;
}

void platformSwapBuffers() { SwapBuffers(deviceContext); }

void platformSetSwapInterval(int32_t interval) { wglSwapIntervalEXT(interval); }

void* platformGetProcAddress(const char* name) { return reinterpret_cast<void*>(wglGetProcAddress(name)); }

void platformSleep(uint32_t milliseconds) { Sleep(milliseconds); }

void platformExit(int code) { ExitProcess(static_cast<UINT>(code)); }

void platformShowError(const char* message) {
  ChangeDisplaySettingsA(nullptr, 0);  // so the message box is readable
  // Also on stderr, for a show started from a console (and its tests).
  std::fprintf(stderr, "%s: %s\n", platformProgramName(), message);
  std::fflush(stderr);
  MessageBoxA(nullptr, message, kShowName, MB_OK | MB_ICONERROR);
}

namespace {
const char* programName = "luminal";
}

void platformSetProgramName(const char* name) { programName = name; }
const char* platformProgramName() { return programName; }

void platformShowWarning(const char* message) {
  char line[512];
  std::snprintf(line, sizeof line, "%s: warning: %s\n", programName, message);
  OutputDebugStringA(line);
  std::fputs(line, stderr);
}
