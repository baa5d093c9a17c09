// The studio's Dear ImGui set-up on its window: the SDL2 and OpenGL 3
// backends that the library ships. The only studio file that talks to SDL
// is ui_backend_sdl.cpp; everything else draws with imgui.h alone. Call
// start() once the window and its GL context exist.
#pragma once
#include <cstdint>

namespace ui {

// Starts ImGui on the current window and context; its events reach ImGui
// as SDL queues them, so the studio keeps taking platform events.
void start();
void newFrame();
// Draws the frame's panels into the framebuffer bound now (the window's).
void render();
// Whether this frame shows the second press of a double click of the left
// button, also when a slow frame held both presses.
bool doubleClicked();
// Whether a panel holds the keyboard (a text field) or the mouse.
bool wantsKeyboard();
bool wantsMouse();
// The left button and the pointer as the studio's events report them
// (window pixels), so that tests that hand the studio events drive the
// panels as a user's mouse does.
void pointer(float x, float y, bool down);
void pointerMoved(float x, float y);
void releaseAll();

}  // namespace ui
