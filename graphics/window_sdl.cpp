// The window module (lumano-window.so): SDL video start-up, the window, its repaints and events.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "graphics/surface.h"
#include "graphics/window_module.h"
#include "graphics/x11.h"

namespace graph::window {
namespace {

constexpr char kTitle[] = "LuMaNo";
// Size of the window when the player un-maximizes it: enough for everything the games draw.
constexpr int kRestoredWidth = 826;
constexpr int kRestoredHeight = 401;

struct State {
  bool running = false;  // SDL video started
  SDL_Window* window = nullptr;
  // The window whose connection was lost, kept for the teardown before the next start.
  SDL_Window* abandoned = nullptr;
  int wake_fd = -1;
  // The window surface last painted into; another one (after a resize) needs a full repaint.
  SDL_Surface* painted = nullptr;
  int painted_w = 0, painted_h = 0;
  bool repaint_all = false;
  std::uint32_t mapped_format = 0;
  std::array<std::uint32_t, 16> mapped{};  // palette in the window surface's pixel format
};

State& S() {
  static State state;
  return state;
}

// After a lost connection SDL's window and display still point at it: nothing more is done with
// either until the next start lets go of them (see LetGoOfLostConnection).
bool Lost() {
  State& s = S();
  if (!ConnectionLost()) return false;
  if (s.window) s.abandoned = s.window;
  s.window = nullptr;
  s.painted = nullptr;
  s.wake_fd = -1;
  return true;
}

void MapPalette(const SDL_PixelFormat* format) {
  State& s = S();
  if (s.mapped_format == format->format) return;
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    s.mapped[i] = SDL_MapRGB(format, kPalette[i].r, kPalette[i].g, kPalette[i].b);
  }
  s.mapped_format = format->format;
}

// Copies `area` of the picture into the window surface and sends that part to the screen. Parts
// of the window beyond the picture are colour 0.
void Paint(const LumanoPicture& picture, LumanoArea area) {
  State& s = S();
  SDL_Surface* target = SDL_GetWindowSurface(s.window);
  if (!target) return;
  if (target != s.painted || target->w != s.painted_w || target->h != s.painted_h ||
      s.repaint_all) {
    area = {0, 0, target->w - 1, target->h - 1};
    s.painted = target;
    s.painted_w = target->w;
    s.painted_h = target->h;
    s.repaint_all = false;
  }
  area.x0 = std::max(area.x0, 0);
  area.y0 = std::max(area.y0, 0);
  area.x1 = std::min(area.x1, target->w - 1);
  area.y1 = std::min(area.y1, target->h - 1);
  if (area.x0 > area.x1 || area.y0 > area.y1) return;

  MapPalette(target->format);
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
  const std::size_t bytes = target->format->BytesPerPixel;
  for (int y = area.y0; y <= area.y1; ++y) {
    auto* out = static_cast<std::uint8_t*>(target->pixels) +
                static_cast<std::size_t>(y) * static_cast<std::size_t>(target->pitch);
    const std::uint8_t* in =
        y < picture.height
            ? picture.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width)
            : nullptr;
    for (int x = area.x0; x <= area.x1; ++x) {
      std::uint8_t colour = in && x < picture.width ? in[x] : 0;
      std::uint32_t value = s.mapped[colour & 15];
      // Formats narrower than 32 bits keep the value in the low bytes (little-endian hosts).
      std::memcpy(out + static_cast<std::size_t>(x) * bytes, &value, bytes);
    }
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  SDL_Rect rect{area.x0, area.y0, area.x1 - area.x0 + 1, area.y1 - area.y0 + 1};
  SDL_UpdateWindowSurfaceRects(s.window, &rect, 1);
}

// The descriptor the window system's events arrive on; on X11 the connection is guarded from here
// on (see WatchConnection). Wayland's is asked of libwayland-client, which SDL has loaded by then.
int EventDescriptor(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return -1;
  if (info.subsystem == SDL_SYSWM_X11) return WatchConnection(info.info.x11.display);
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  if (info.subsystem == SDL_SYSWM_WAYLAND && info.info.wl.display) {
    // Already loaded by SDL, in the module's own scope: looked up there, never loaded anew.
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

void Close() {
  State& s = S();
  if (Lost() || !s.window) return;
  SDL_Window* window = s.window;
  s.window = nullptr;
  s.painted = nullptr;
  s.repaint_all = false;
  s.wake_fd = -1;
  // Left half destroyed when the connection went meanwhile: finished as a lost one's.
  if (!Guarded(SDL_DestroyWindow, window)) s.abandoned = window;
}

// Stops SDL on a connection that is gone, so that a new start can reach the display afresh. The
// dead connection only answers from Xlib's own queue; SDL's one blocking wait on this path (for
// the window's unmapping as it destroys it) is given its event there, else it would wait for ever.
void LetGoOfLostConnection() {
  State& s = S();
  Lost();
  if (s.abandoned) {
    QueueUnmapped(s.abandoned);
    SDL_DestroyWindow(s.abandoned);
    s.abandoned = nullptr;
  }
  if (s.running) SDL_Quit();
  s.running = false;
  s.mapped_format = 0;
  ForgetConnection();
}

int Start() {
  State& s = S();
  // SDL keeps running between windows: the server may have gone meanwhile, unheard of.
  if (!StillConnected()) LetGoOfLostConnection();
  if (s.running) return 1;

  // Ctrl-C and SIGTERM stay with the console's own handling.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
  // The window is a picture beside the console: no screensaver block, no compositor bypass, and
  // closing it is not a request to end the program.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Only desktop drivers, unless the player asks for one (the environment variable wins at this
  // priority): a failed X11 connection must not fall through to taking over the whole screen.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11,wayland", SDL_HINT_DEFAULT);

  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    SDL_Quit();
    return 0;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  bool desktop = driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
  if (!desktop) {
    // Offscreen and dummy drivers show nothing to anyone.
    SDL_Quit();
    return 0;
  }
  if (std::strcmp(driver, "x11") == 0) {
    // Xlib must never print on the player's terminal about a lost connection.
    QuietConnectionErrors();
    // Paint straight into a shared-memory image instead of starting OpenGL for a texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  s.running = true;
  return 1;
}

void DesktopSize(int* width, int* height) {
  *width = *height = 0;
  if (!S().running || ConnectionLost()) return;
  SDL_Rect bounds{};
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0 && SDL_GetDisplayBounds(0, &bounds) != 0) return;
  *width = bounds.w;
  *height = bounds.h;
}

const char* DriverName() {
  if (!S().running || ConnectionLost()) return "";
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver ? driver : "";
}

int Open(const LumanoPicture* picture) {
  State& s = S();
  if (!s.running) return 0;
  Close();
  if (Lost()) return 0;
  // Created hidden so it can be marked as not activated by the player before the window manager
  // sees it; resizable, since window managers do not maximize fixed-size windows.
  s.window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              kRestoredWidth, kRestoredHeight,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_RESIZABLE);
  if (Lost() || !s.window) return 0;
  s.wake_fd = EventDescriptor(s.window);
  MarkNotUserActivated(s.window);
  bool shown = ShowKeepingFocus(s.window);
  if (Lost() || !shown) return 0;
  if (!SDL_GetWindowSurface(s.window)) {
    // Nothing could ever be painted into it: better no window than a blank one.
    Close();
    return 0;
  }
  s.painted = nullptr;
  Paint(*picture, LumanoArea{1, 1, 0, 0});
  return Lost() ? 0 : 1;
}

int IsOpen() {
  return !Lost() && S().window != nullptr;
}

void Show(const LumanoPicture* picture, const LumanoArea* changed) {
  if (Lost() || !S().window) return;
  Paint(*picture, *changed);
  Lost();
}

void Pump(const LumanoPicture* picture) {
  State& s = S();
  if (!s.running || Lost()) return;
  // Painting waits for the server, and Xlib queues whatever events arrive meanwhile: events are
  // read again after each repaint, so none is left queued while the connection is quiet.
  for (;;) {
    SDL_Event event;
    bool expose = false;
    while (SDL_PollEvent(&event)) {
      if (Lost()) return;
      if (event.type != SDL_WINDOWEVENT || !s.window ||
          event.window.windowID != SDL_GetWindowID(s.window)) {
        continue;  // keys, mouse and the rest are not for this window to read
      }
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          Close();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          s.repaint_all = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          expose = true;
          break;
        default:
          break;
      }
    }
    if (Lost() || !s.window) return;
    if (s.repaint_all) {
      Paint(*picture, LumanoArea{1, 1, 0, 0});
    } else if (expose) {
      // The window surface still holds the picture; send all of it again.
      if (SDL_UpdateWindowSurface(s.window) != 0) {
        s.repaint_all = true;
        Paint(*picture, LumanoArea{1, 1, 0, 0});
      }
    } else {
      return;
    }
  }
}

int WakeFd() {
  return Lost() ? -1 : S().wake_fd;
}

void Stop() {
  State& s = S();
  Close();
  if (!s.running || ConnectionLost()) return;
  SDL_Quit();
  s.running = false;
  s.mapped_format = 0;
  ForgetConnection();
}

constexpr LumanoWindowTable kTable = {
    kLumanoWindowAbi,
    sizeof(LumanoWindowTable),
    Start,
    DesktopSize,
    DriverName,
    Open,
    IsOpen,
    Show,
    Pump,
    WakeFd,
    Close,
    Stop,
};

}  // namespace
}  // namespace graph::window

extern "C" __attribute__((visibility("default"))) const LumanoWindowTable* lumano_window_table(
    std::uint32_t abi) {
  return abi == kLumanoWindowAbi ? &graph::window::kTable : nullptr;
}
