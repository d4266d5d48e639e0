// X11 details that SDL does not cover, kept apart so Xlib's macros stay out of the other files.
#include "graphics/x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <atomic>
#include <csetjmp>

namespace graph::window {
namespace {

std::atomic<bool> lost{false};
// The connection SDL's windows use, once one was opened; null after SDL let go of it.
Display* watched = nullptr;

// Xlib's default prints "XIO: fatal IO error" on standard error, which is the player's terminal.
int QuietIoError(Display*) {
  lost = true;
  return 0;
}

// Where a lost connection during a Guarded call goes back to; armed only while one runs.
std::jmp_buf escape;
bool armed = false;

// Xlib's default ends the program. Returning instead leaves the connection marked broken, so
// later Xlib calls on it return at once; the window module then makes none. Inside a wait for an
// event that loops until one comes, returning would only start the loop again, for ever: there
// the call is left at once.
void KeepRunning(Display*, void*) {
  lost = true;
  if (armed) {
    armed = false;
    std::longjmp(escape, 1);
  }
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

bool ShowKeepingFocus(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return Guarded(SDL_ShowWindow, window);
  }
  Display* display = info.info.x11.display;
  Window before = None;
  int revert = RevertToNone;
  XGetInputFocus(display, &before, &revert);
  if (!Guarded(SDL_ShowWindow, window)) return false;
  Window now = None;
  int now_revert = RevertToNone;
  XGetInputFocus(display, &now, &now_revert);
  if (now == info.info.x11.window && before != info.info.x11.window) {
    XSetInputFocus(display, before, revert, CurrentTime);
    XFlush(display);
  }
  return !lost;
}

void QuietConnectionErrors() {
  XSetIOErrorHandler(QuietIoError);
}

int WatchConnection(Display* display) {
  // SDL sets handlers of its own as it starts; these must be the ones in force.
  XSetIOErrorHandler(QuietIoError);
  XSetIOErrorExitHandler(display, KeepRunning, nullptr);
  watched = display;
  return ConnectionNumber(display);
}

bool StillConnected() {
  if (watched && !lost) XSync(watched, False);
  return !lost;
}

void QueueUnmapped(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XEvent event{};
  event.xunmap.type = UnmapNotify;
  event.xunmap.display = info.info.x11.display;
  event.xunmap.event = info.info.x11.window;
  event.xunmap.window = info.info.x11.window;
  XPutBackEvent(info.info.x11.display, &event);
}

bool Guarded(void (*call)(SDL_Window*), SDL_Window* window) {
  // Only C frames of SDL and Xlib lie between here and the handler: nothing is skipped that
  // would need unwinding.
  if (setjmp(escape) != 0) return false;
  armed = true;
  call(window);
  armed = false;
  return true;
}

void ForgetConnection() {
  lost = false;
  watched = nullptr;
}

bool ConnectionLost() {
  return lost;
}

}  // namespace graph::window

// SDL opens connections of its own beside the one its windows use (one only to wake its event
// wait), and closes them all when it stops: on a server that is gone, each would end the program
// through Xlib's default exit handler. Every connection the module's libraries open is made here,
// since the module comes first in their symbol lookup, and gets the handler that keeps running.
extern "C" __attribute__((visibility("default"))) Display* XOpenDisplay(const char* name) {
  using Open = Display* (*)(const char*);
  static const Open open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "XOpenDisplay"));
  Display* display = open ? open(name) : nullptr;
  if (display) XSetIOErrorExitHandler(display, graph::window::KeepRunning, nullptr);
  return display;
}
