// X11 details that SDL does not cover, kept apart so Xlib's macros stay out of the other files.
#pragma once

struct SDL_Window;
struct _XDisplay;

namespace graph::window {

// Gives a not yet shown X11 window _NET_WM_USER_TIME 0, so the window manager maps it without
// moving the keyboard focus to it, and marks it as never taking input, so a click on it leaves the
// focus where it is too. Does nothing for other window systems.
void MarkNotUserActivated(SDL_Window* window);

// Shows the window (SDL_ShowWindow, Guarded) and gives the keyboard focus back to where it was
// if SDL moved it to the window, as SDL does when there is no window manager. False when the
// connection was lost meanwhile.
bool ShowKeepingFocus(SDL_Window* window);

// Xlib's report of a lost connection goes nowhere instead of to standard error (the terminal).
void QuietConnectionErrors();
// From now on a lost connection of `display` (the server gone, the client killed) does not end
// the program: Xlib only notes it, and ConnectionLost() turns true until ForgetConnection().
// Returns the connection's socket, readable when events arrive.
int WatchConnection(_XDisplay* display);
bool ConnectionLost();
// A round trip on the watched connection: false when its server is gone, which is noticed so
// even while no window was open to hear of it.
bool StillConnected();
// Runs an SDL call that may wait for the window's map or unmap event: Xlib's wait for an event
// never ends once the connection is lost (the server gone, or a window manager that never maps
// the window and then the server gone). A loss during the call leaves it at once: false then.
bool Guarded(void (*call)(SDL_Window*), SDL_Window* window);
// For a new connection, once SDL has let go of the watched one.
void ForgetConnection();
// Puts an unmapping of the window in Xlib's event queue, where a lost connection still answers
// from: SDL waits for one when it destroys a shown window.
void QueueUnmapped(SDL_Window* window);

}  // namespace graph::window
