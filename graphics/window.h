// The desktop window that shows a surface: SDL video start-up, the window, its repaints and events.
#pragma once

#include <string>

#include "graphics/surface.h"

namespace graph::window {

struct Size {
  int width = 0, height = 0;
};

// Starts SDL video if it is not running yet. False when there is no usable display: no X or
// Wayland display named, SDL cannot reach it, or SDL falls back to an offscreen or dummy driver.
bool Start();
// The usable desktop area (the screen without panels and docks). Needs Start().
Size DesktopSize();
// The SDL video driver in use; "" when SDL is not running.
std::string DriverName();

// Opens a window showing `surface`, maximized and without taking the keyboard focus. False if the
// window cannot be created; the surface then stands alone.
bool Open(const Surface& surface);
bool IsOpen();
// Shows the part of `surface` inside `changed`.
void Show(const Surface& surface, const Rect& changed);
// Handles pending window events: repaints what was uncovered and drops the window when the player
// closes it. Reads no keys.
void Pump(const Surface& surface);
void Close();
// Closes the window and stops SDL.
void Stop();

}  // namespace graph::window
