// X11 details of the window process that SDL does not cover, kept apart so Xlib's macros stay out
// of the other files.
#include "graphics/x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace graph::x11 {
namespace {

Display* queries = nullptr;  // the connection of our own questions
bool remote = false;
// The graphics context runs are filled with, on SDL's connection.
Display* paint_display = nullptr;
GC paint = nullptr;
bool asked_before = false;
Window terminal = None;
// What the last full asking found, and whether the server told of a change since.
Desk known;
bool stale = true;
Window watched_top = None;
Atom workarea_atom = None;
Atom wm_check_atom = None;
// The window process's own window, whose exposures this connection hears too.
Window own = None;
bool own_exposed = false;
unsigned long events = 0;  // events heard on the connection so far

// A window that went meanwhile answers with an error; Xlib's default (and SDL's) ends the
// process on one. Questions are asked under this handler instead.
bool failed = false;
int NoteError(Display*, XErrorEvent*) {
  failed = true;
  return 0;
}

long Cardinal(Window window, const char* name, long* values, int count) {
  Atom atom = XInternAtom(queries, name, False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  long got = 0;
  if (XGetWindowProperty(queries, window, atom, 0, count, False, AnyPropertyType, &type, &format,
                         &items, &after, &data) == Success &&
      data && format == 32) {
    for (unsigned long i = 0; i < items && i < static_cast<unsigned long>(count); ++i) {
      values[i] = reinterpret_cast<long*>(data)[i];
    }
    got = static_cast<long>(items);
  }
  if (data) XFree(data);
  return got;
}

// The window's ancestor that is a child of the root: the window manager's frame around it (or
// the window itself without one).
Window TopLevel(Window window) {
  for (int depth = 0; depth < 64 && window != None; ++depth) {
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(queries, window, &root, &parent, &children, &count) || failed) return None;
    if (children) XFree(children);
    if (parent == root || parent == None) return window;
    window = parent;
  }
  return None;
}

}  // namespace

int Connect() {
  if (!queries) queries = XOpenDisplay(nullptr);
  if (!queries) return -1;
  // A display on a socket of this machine (":0", "unix:0") with shared memory takes the picture
  // from memory; any other is reached over a network.
  const char* name = DisplayString(queries);
  int opcode = 0, event = 0, error = 0;
  remote = !(name && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0)) ||
           !XQueryExtension(queries, "MIT-SHM", &opcode, &event, &error);
  return ConnectionNumber(queries);
}

bool Remote() {
  return remote;
}

bool PutRuns(SDL_Window* window, const SDL_Surface* surface, const SDL_Rect& rect,
             std::uint32_t black) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  const int bytes = surface->format->BytesPerPixel;
  const int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
  const int x1 = std::min(rect.x + rect.w, surface->w), y1 = std::min(rect.y + rect.h, surface->h);
  if (x0 >= x1 || y0 >= y1 || bytes < 1 || bytes > 4) return false;
  struct Run {
    std::uint32_t value;
    XRectangle box;
  };
  std::vector<Run> runs;
  std::vector<std::size_t> above, here;  // the runs that end on the row before and on this one
  auto pixel = [&](const std::uint8_t* row, int x) {
    std::uint32_t value = 0;
    std::memcpy(&value, row + static_cast<std::size_t>(x) * bytes, bytes);
    return value;
  };
  for (int y = y0; y < y1; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) +
                      static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->pitch);
    here.clear();
    std::size_t k = 0;
    for (int x = x0; x < x1;) {
      const std::uint32_t value = pixel(row, x);
      const int start = x;
      while (x < x1 && pixel(row, x) == value) ++x;
      if (value == black) continue;
      while (k < above.size() && runs[above[k]].box.x < start) ++k;
      if (k < above.size()) {
        Run& up = runs[above[k]];
        if (up.box.x == start && up.box.width == x - start && up.value == value) {
          ++up.box.height;
          here.push_back(above[k]);
          continue;
        }
      }
      runs.push_back({value, XRectangle{static_cast<short>(start), static_cast<short>(y),
                                        static_cast<unsigned short>(x - start), 1}});
      here.push_back(runs.size() - 1);
    }
    std::swap(above, here);
  }
  std::stable_sort(runs.begin(), runs.end(),
                   [](const Run& a, const Run& b) { return a.value < b.value; });
  // A rectangle is 8 bytes; each colour costs a change of the foreground and a request header.
  std::size_t cost = 40 + runs.size() * 8;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i == 0 || runs[i].value != runs[i - 1].value) cost += 28;
  }
  if (cost >= static_cast<std::size_t>(x1 - x0) * static_cast<std::size_t>(y1 - y0) * 4) {
    return false;
  }
  Display* display = info.info.x11.display;
  if (paint_display != display) {
    paint = XCreateGC(display, info.info.x11.window, 0, nullptr);
    paint_display = display;
  }
  XSetForeground(display, paint, black);
  XFillRectangle(display, info.info.x11.window, paint, x0, y0, static_cast<unsigned>(x1 - x0),
                 static_cast<unsigned>(y1 - y0));
  std::vector<XRectangle> boxes;
  for (std::size_t i = 0; i < runs.size();) {
    boxes.clear();
    const std::uint32_t value = runs[i].value;
    for (; i < runs.size() && runs[i].value == value; ++i) boxes.push_back(runs[i].box);
    XSetForeground(display, paint, value);
    XFillRectangles(display, info.info.x11.window, paint, boxes.data(),
                    static_cast<int>(boxes.size()));
  }
  XFlush(display);
  return true;
}

void Watch() {
  // Xlib's reaction to the end of the connection is the end of this process, silently (its
  // standard error is /dev/null).
  if (!queries) return;
  while (XPending(queries) > 0) {
    XEvent event;
    XNextEvent(queries, &event);
    ++events;
    if (event.xany.window == own && own != None) {
      if (event.type == Expose) own_exposed = true;
      continue;
    }
    // The terminal's frame moved, resized, went; the free area changed; a window manager came
    // or went.
    if (event.type == PropertyNotify) {
      if (event.xproperty.atom == workarea_atom || event.xproperty.atom == wm_check_atom) {
        stale = true;
      }
    } else {
      stale = true;
    }
  }
}

Desk Ask() {
  if (!stale && queries) {
    Watch();
    if (!stale) return known;
  }
  Desk desk;
  if (!queries) queries = XOpenDisplay(nullptr);
  if (!queries) return desk;
  XErrorHandler before = XSetErrorHandler(NoteError);
  failed = false;

  const int screen = DefaultScreen(queries);
  const int mm = DisplayWidthMM(queries, screen);
  if (mm > 0) desk.dpi = static_cast<int>(DisplayWidth(queries, screen) * 254L / (mm * 10L));

  if (!asked_before) {
    asked_before = true;
    const char* named = std::getenv("WINDOWID");
    if (named && *named) terminal = static_cast<Window>(std::strtoul(named, nullptr, 0));
    XWindowAttributes attributes;
    if (terminal != None && (!XGetWindowAttributes(queries, terminal, &attributes) || failed)) {
      terminal = None;
    }
    failed = false;
    if (terminal == None) {
      long active = 0;
      if (Cardinal(DefaultRootWindow(queries), "_NET_ACTIVE_WINDOW", &active, 1) == 1) {
        terminal = static_cast<Window>(active);
      }
    }
  }

  bool told_frame = false;
  Window top = terminal != None ? TopLevel(terminal) : None;
  XWindowAttributes attributes;
  if (top != None && XGetWindowAttributes(queries, top, &attributes) && !failed &&
      attributes.map_state == IsViewable) {
    Window child = None;
    int x = 0, y = 0;
    XTranslateCoordinates(queries, top, attributes.root, 0, 0, &x, &y, &child);
    const int border = attributes.border_width;
    desk.terminal = layout::Box{x - border, y - border, attributes.width + 2 * border,
                                attributes.height + 2 * border};
    // The decorations are on the client, which lies somewhere between the terminal's widget and
    // its frame.
    long extents[4] = {0, 0, 0, 0};
    for (Window w = terminal; w != None && !failed;) {
      if (Cardinal(w, "_NET_FRAME_EXTENTS", extents, 4) == 4) {
        told_frame = true;
        break;
      }
      if (w == top) break;
      Window root = None, parent = None, *children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(queries, w, &root, &parent, &children, &count)) break;
      if (children) XFree(children);
      w = parent;
    }
    desk.frame = {static_cast<int>(extents[0]), static_cast<int>(extents[1]),
                  static_cast<int>(extents[2]), static_cast<int>(extents[3])};
    XWindowAttributes own;
    if (XGetWindowAttributes(queries, terminal, &own) && !failed) {
      int ix = 0, iy = 0;
      XTranslateCoordinates(queries, terminal, own.root, 0, 0, &ix, &iy, &child);
      desk.inner = layout::Box{ix, iy, own.width, own.height};
    }
    // Told when it moves or resizes, so that the next window asks nothing.
    if (top != watched_top) {
      XSelectInput(queries, top, StructureNotifyMask);
      watched_top = top;
    }
  }
  if (workarea_atom == None) {
    workarea_atom = XInternAtom(queries, "_NET_WORKAREA", False);
    wm_check_atom = XInternAtom(queries, "_NET_SUPPORTING_WM_CHECK", False);
    XSelectInput(queries, DefaultRootWindow(queries), PropertyChangeMask);
  }
  long area[4] = {0, 0, 0, 0};
  if (Cardinal(DefaultRootWindow(queries), "_NET_WORKAREA", area, 4) == 4 && area[2] > 0 &&
      area[3] > 0) {
    desk.work = layout::Box{static_cast<int>(area[0]), static_cast<int>(area[1]),
                            static_cast<int>(area[2]), static_cast<int>(area[3])};
  }
  // Without a terminal to learn them from (none known, or a window manager that does not tell,
  // as i3), a window manager's decorations are guessed on the large side: the window then stands
  // a few pixels further in, and never off the screen.
  long check = 0;
  if (!told_frame &&
      Cardinal(DefaultRootWindow(queries), "_NET_SUPPORTING_WM_CHECK", &check, 1) == 1) {
    desk.frame = {8, 8, 32, 8};
  }
  XSync(queries, False);
  if (failed) {
    desk.terminal.reset();
    desk.inner.reset();
  }
  XSetErrorHandler(before);
  known = desk;
  // Asked again next time only where nothing would tell of a change: a terminal known but not
  // shown now (no terminal known stays so: it is looked for at the first asking only).
  stale = terminal != None && !desk.terminal;
  return desk;
}

bool HearExposures(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  own = None;
  own_exposed = false;
  if (!queries || !window || !SDL_GetWindowWMInfo(window, &info) ||
      info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  own = info.info.x11.window;
  XSelectInput(queries, own, ExposureMask);
  XFlush(queries);
  return true;
}

unsigned long Heard() {
  return events;
}

bool TakeExposed() {
  const bool exposed = own_exposed;
  own_exposed = false;
  return exposed;
}

void MapAt(SDL_Window* window, int x, int y) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  XMoveWindow(display, info.info.x11.window, x, y);
  XMapRaised(display, info.info.x11.window);
  XFlush(display);
}

void Withdraw(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  XWithdrawWindow(display, info.info.x11.window, DefaultScreen(display));
  XFlush(display);
}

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

  // The window never asks for the focus, not even when clicked: the player's typing stays with
  // the console.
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

void ShowKeepingFocus(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    SDL_ShowWindow(window);
    return;
  }
  Display* display = info.info.x11.display;
  Window before = None;
  int revert = RevertToNone;
  XGetInputFocus(display, &before, &revert);
  SDL_ShowWindow(window);
  Window now = None;
  int now_revert = RevertToNone;
  XGetInputFocus(display, &now, &now_revert);
  if (now == info.info.x11.window && before != info.info.x11.window) {
    XSetInputFocus(display, before, revert, CurrentTime);
    XFlush(display);
  }
}

void KeepSize(SDL_Window* window, int w, int h) {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND ||
      !info.info.wl.xdg_toplevel) {
    return;
  }
  // Already loaded by SDL: looked up there, never loaded anew. The requests by their numbers in
  // the xdg-shell protocol (xdg_toplevel.set_max_size 7, set_min_size 8); they take effect with
  // the surface's next commit, the first picture's.
  void* client = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (!client) return;
  using Marshal = void (*)(void*, std::uint32_t, ...);
  if (auto marshal = reinterpret_cast<Marshal>(dlsym(client, "wl_proxy_marshal"))) {
    marshal(info.info.wl.xdg_toplevel, 7, w, h);
    marshal(info.info.wl.xdg_toplevel, 8, w, h);
  }
  dlclose(client);
#else
  (void)window;
  (void)w;
  (void)h;
#endif
}

bool EndSurface(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND ||
      !info.info.wl.surface || !info.info.wl.xdg_surface || !info.info.wl.xdg_toplevel) {
    return false;
  }
  void* client = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (!client) return false;
  using Marshal = void (*)(void*, std::uint32_t, ...);
  using Flush = int (*)(void*);
  auto marshal = reinterpret_cast<Marshal>(dlsym(client, "wl_proxy_marshal"));
  auto flush = reinterpret_cast<Flush>(dlsym(client, "wl_display_flush"));
  if (marshal && flush) {
    // Unmapped first (wl_surface.attach of no buffer, 1, and commit, 6), so that weston plays
    // no closing animation, during which it keeps the surface and the keyboard with no one;
    // then the destroy requests (number 0 of each interface), the role first as xdg-shell
    // wants, all sent together. SDL's own objects stay as they are on this side (nothing uses
    // them again).
    marshal(info.info.wl.surface, 1, nullptr, 0, 0);
    marshal(info.info.wl.surface, 6);
    marshal(info.info.wl.xdg_toplevel, 0);
    marshal(info.info.wl.xdg_surface, 0);
    marshal(info.info.wl.surface, 0);
    flush(info.info.wl.display);
  }
  dlclose(client);
  return marshal && flush;
#else
  (void)window;
  return false;
#endif
}

void* WaylandDisplay(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WAYLAND)
    return info.info.wl.display;
#endif
  (void)window;
  return nullptr;
}

void Roundtrip(void* display) {
  if (!display) return;
  // Already loaded by SDL: looked up there, never loaded anew.
  void* client = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (!client) return;
  using Trip = int (*)(void*);
  if (auto trip = reinterpret_cast<Trip>(dlsym(client, "wl_display_roundtrip"))) trip(display);
  dlclose(client);
}

int EventDescriptor(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return -1;
  if (info.subsystem == SDL_SYSWM_X11) return ConnectionNumber(info.info.x11.display);
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  if (info.subsystem == SDL_SYSWM_WAYLAND && info.info.wl.display) {
    // Already loaded by SDL: looked up there, never loaded anew.
    void* client = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!client) return -1;
    using GetFd = int (*)(wl_display*);
    auto get_fd = reinterpret_cast<GetFd>(dlsym(client, "wl_display_get_fd"));
    int fd = get_fd ? get_fd(info.info.wl.display) : -1;
    dlclose(client);
    return fd;
  }
#endif
  return -1;
}

}  // namespace graph::x11
