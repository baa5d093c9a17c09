// ImGui on the studio's SDL window: an event watch feeds ImGui every SDL
// event as it is queued (the studio itself takes them through the platform
// seam), and the OpenGL 3 backend draws the panels. The left button and
// the pointer follow the studio's own events (see ui::pointer), which also
// makes the panels testable without a window system.
#include "studio/ui_backend.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

namespace {
bool started = false;
float pointerX = -1.0f, pointerY = -1.0f;
bool pointerDown = false;
bool pointerSeen = false;

int SDLCALL watch(void*, SDL_Event* event) {
  // Mouse buttons and motion come through ui::pointer; ImGui's own
  // reading of them would fight the studio's events.
  switch (event->type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event->type != SDL_MOUSEMOTION && event->button.button != SDL_BUTTON_LEFT)
        ImGui_ImplSDL2_ProcessEvent(event);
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
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  if (pointerSeen) io.MousePos = ImVec2(pointerX, pointerY);
  io.MouseDown[0] = pointerDown;
  ImGui::NewFrame();
}

void render() {
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool wantsKeyboard() { return started && ImGui::GetIO().WantTextInput; }
bool wantsMouse() { return started && ImGui::GetIO().WantCaptureMouse; }

void pointer(float x, float y, bool down) {
  pointerX = x, pointerY = y, pointerDown = down, pointerSeen = true;
}
void pointerMoved(float x, float y) { pointerX = x, pointerY = y, pointerSeen = true; }
void releaseAll() { pointerDown = false; }

}  // namespace ui
