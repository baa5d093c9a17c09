// ImGui on the studio's SDL window: an event watch feeds ImGui every SDL
// event as it is queued (the studio itself takes them through the platform
// seam), and the OpenGL 3 backend draws the panels. The left button and
// the pointer follow the studio's own events (see ui::pointer), which also
// makes the panels testable without a window system.
#include "studio/ui_backend.h"

#include <algorithm>
#include <vector>

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

namespace {
bool started = false;
float pointerX = -1.0f, pointerY = -1.0f;
bool pointerDown = false;
bool pointerSeen = false;
// A press and release between two frames (a quick click) still shows one
// frame with the button down.
bool pressedSinceFrame = false;
// A press where the pointer has just arrived waits a frame, so that the
// panels see the pointer over the widget before the button goes down (an
// xdotool click teleports the pointer and presses at once).
bool pressDeferred = false;
float frameX = -1.0f, frameY = -1.0f;
// A double click: SDL counted one (from the window system's times), or two
// presses came between two frames. A slow frame (a second or more on
// llvmpipe) holds both presses of a double click, and ImGui, which sees
// the button once a frame, would take them for one click.
bool doubleClickPending = false;
bool doubleClickShown = false;

// Keys reach ImGui through a queue, at most one change of each key a
// frame: ImGui reads keys as held or not once a frame, and a quick tap
// (xdotool's, or a fast typist's) would otherwise come and go between two
// frames. The modifiers are the event's own, not the keyboard's state when
// the frame takes the event.
std::vector<SDL_Event> keyQueue;

void feedKey(const SDL_Event& e) {
  ImGui_ImplSDL2_ProcessEvent(&e);
  ImGuiIO& io = ImGui::GetIO();
  const Uint16 mod = e.key.keysym.mod;
  io.KeyShift = (mod & KMOD_SHIFT) != 0;
  io.KeyCtrl = (mod & KMOD_CTRL) != 0;
  io.KeyAlt = (mod & KMOD_ALT) != 0;
  io.KeySuper = (mod & KMOD_GUI) != 0;
}

bool isModifier(SDL_Scancode code) {
  return code == SDL_SCANCODE_LCTRL || code == SDL_SCANCODE_RCTRL || code == SDL_SCANCODE_LALT ||
         code == SDL_SCANCODE_RALT || code == SDL_SCANCODE_LGUI || code == SDL_SCANCODE_RGUI;
}

void feedQueuedKeys() {
  // A key's second change waits for the next frame, and so does every key
  // event after it; text goes on unless a held-back Ctrl, Alt or Super
  // change comes before it (ImGui drops characters while Ctrl is held, so
  // text typed after Ctrl+A must come after Ctrl's release).
  std::vector<SDL_Scancode> changed;
  std::vector<SDL_Event> later;
  bool modifierWaits = false;
  for (const SDL_Event& e : keyQueue) {
    if (e.type == SDL_TEXTINPUT) {
      if (modifierWaits) {
        later.push_back(e);
      } else {
        ImGui_ImplSDL2_ProcessEvent(&e);
      }
      continue;
    }
    const SDL_Scancode code = e.key.keysym.scancode;
    if (!later.empty() || std::find(changed.begin(), changed.end(), code) != changed.end()) {
      later.push_back(e);
      modifierWaits |= isModifier(code);
      continue;
    }
    changed.push_back(code);
    feedKey(e);
  }
  keyQueue.swap(later);
}


int SDLCALL watch(void*, SDL_Event* event) {
  // Mouse buttons and motion come through ui::pointer; ImGui's own
  // reading of them would fight the studio's events.
  switch (event->type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event->type != SDL_MOUSEMOTION && event->button.button != SDL_BUTTON_LEFT)
        ImGui_ImplSDL2_ProcessEvent(event);
      if (event->type == SDL_MOUSEBUTTONDOWN && event->button.button == SDL_BUTTON_LEFT && event->button.clicks >= 2)
        doubleClickPending = true;
      return 1;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      keyQueue.push_back(*event);
      return 1;
    default:
      ImGui_ImplSDL2_ProcessEvent(event);
      return 1;
  }
}
}  // namespace

namespace ui {

void start() {
  if (started) return;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the layout is the studio's, not a file's
  ImGui::StyleColorsDark();
  ImGui::GetStyle().WindowRounding = 0.0f;
  ImGui_ImplSDL2_InitForOpenGL(SDL_GL_GetCurrentWindow(), SDL_GL_GetCurrentContext());
  ImGui_ImplOpenGL3_Init("#version 430");
  SDL_AddEventWatch(watch, nullptr);
  started = true;
}

void newFrame() {
  feedQueuedKeys();
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  if (pointerSeen) io.MousePos = ImVec2(pointerX, pointerY);
  frameX = pointerX, frameY = pointerY;
  const bool deferred = pressDeferred;
  if (pressDeferred) {
    io.MouseDown[0] = false;
    pressDeferred = false;
    pressedSinceFrame = true;  // down on the next frame, even if released by then
  } else {
    io.MouseDown[0] = pointerDown || pressedSinceFrame;
    pressedSinceFrame = false;
  }
  // Shown with the frame that shows its press.
  doubleClickShown = doubleClickPending && !deferred && io.MouseDown[0];
  if (!deferred) doubleClickPending = false;
  ImGui::NewFrame();
}

void render() {
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool doubleClicked() { return started && doubleClickShown; }
bool wantsKeyboard() { return started && ImGui::GetIO().WantTextInput; }
bool wantsMouse() { return started && ImGui::GetIO().WantCaptureMouse; }

void pointer(float x, float y, bool down) {
  const bool moved = x != frameX || y != frameY;
  pointerX = x, pointerY = y, pointerSeen = true;
  if (down && !pointerDown && (pressedSinceFrame || pressDeferred)) doubleClickPending = true;
  if (down && !pointerDown && moved) {
    pressDeferred = true;
  } else if (down) {
    pressedSinceFrame = true;
  }
  pointerDown = down;
}
void pointerMoved(float x, float y) { pointerX = x, pointerY = y, pointerSeen = true; }
void releaseAll() { pointerDown = false; }

}  // namespace ui
