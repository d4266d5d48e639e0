// The desktop window that shows a surface, reached through the window module loaded on first use.
#pragma once

#include <string>

#include "graphics/surface.h"

namespace graph::window {

struct Size {
  int width = 0, height = 0;
};

// Loads the window module (once) and starts SDL video if it is not running yet. False when there
// is no usable display: no X or Wayland display named, the module or its libraries missing or
// not loadable, SDL cannot reach the display, or it falls back to an offscreen or dummy driver.
// After a lost display connection the display is asked afresh.
bool Start();
// The usable desktop area (the screen without panels and docks). Needs Start().
Size DesktopSize();
// The SDL video driver in use; "" when SDL is not running.
std::string DriverName();

// Opens a window showing `surface`, maximized and without taking the keyboard focus. False if the
// window cannot be created; the surface then stands alone.
bool Open(const Surface& surface);
// False once the player closed the window or its connection was lost.
bool IsOpen();
// Shows the part of `surface` inside `changed`.
void Show(const Surface& surface, const Rect& changed);
// Handles every window event already arrived: repaints what was uncovered and drops the window
// when the player closes it or its connection is lost. Reads no keys.
void Pump(const Surface& surface);
// Becomes readable when window events arrive; -1 when there is no such descriptor.
int WakeFd();
void Close();
// Closes the window and stops SDL.
void Stop();

}  // namespace graph::window
