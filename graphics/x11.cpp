// X11 details that SDL does not cover, kept apart so Xlib's macros stay out of the other files.
#include "graphics/x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>

namespace graph::window {
namespace {

std::atomic<bool> lost{false};

// Xlib's default prints "XIO: fatal IO error" on standard error, which is the player's terminal.
int QuietIoError(Display*) {
  lost = true;
  return 0;
}

// Xlib's default ends the program. Returning instead leaves the connection marked broken, so
// later Xlib calls on it return at once; the window module then makes none.
void KeepRunning(Display*, void*) {
  lost = true;
}

}  // namespace

void MarkNotUserActivated(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  Atom user_time = XInternAtom(display, "_NET_WM_USER_TIME", False);
  // Format 32 properties are passed as longs, whatever their size on the wire.
  long zero = 0;
  XChangeProperty(display, info.info.x11.window, user_time, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&zero), 1);

  // The window reads no keys, so it never asks for the focus either, not even when clicked: the
  // player's typing stays with the console.
  if (XWMHints* hints = XGetWMHints(display, info.info.x11.window)) {
    hints->flags |= InputHint;
    hints->input = False;
    XSetWMHints(display, info.info.x11.window, hints);
    XFree(hints);
  }
  Atom protocols[] = {XInternAtom(display, "WM_DELETE_WINDOW", False),
                      XInternAtom(display, "_NET_WM_PING", False)};
  XSetWMProtocols(display, info.info.x11.window, protocols, 2);
}

void QuietConnectionErrors() {
  XSetIOErrorHandler(QuietIoError);
}

int WatchConnection(Display* display) {
  // SDL sets handlers of its own as it starts; these must be the ones in force.
  XSetIOErrorHandler(QuietIoError);
  XSetIOErrorExitHandler(display, KeepRunning, nullptr);
  return ConnectionNumber(display);
}

bool ConnectionLost() {
  return lost;
}

}  // namespace graph::window
