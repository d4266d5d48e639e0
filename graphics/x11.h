// X11 details that SDL does not cover, kept apart so Xlib's macros stay out of the other files.
#pragma once

struct SDL_Window;

namespace graph::window {

// Gives a not yet shown X11 window _NET_WM_USER_TIME 0, so the window manager maps it without
// moving the keyboard focus to it, and marks it as never taking input, so a click on it leaves the
// focus where it is too. Does nothing for other window systems.
void MarkNotUserActivated(SDL_Window* window);

}  // namespace graph::window
