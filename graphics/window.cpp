// The desktop window that shows a surface: SDL video start-up, the window, its repaints and events.
#include "graphics/window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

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

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

void MapPalette(const SDL_PixelFormat* format) {
  State& s = S();
  if (s.mapped_format == format->format) return;
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    s.mapped[i] = SDL_MapRGB(format, kPalette[i].r, kPalette[i].g, kPalette[i].b);
  }
  s.mapped_format = format->format;
}

// Copies `area` of the surface into the window surface and sends that part to the screen. Parts
// of the window beyond the surface are colour 0.
void Paint(const Surface& surface, Rect area) {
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
  if (area.Empty()) return;

  MapPalette(target->format);
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
  const std::size_t bytes = target->format->BytesPerPixel;
  for (int y = area.y0; y <= area.y1; ++y) {
    auto* out = static_cast<std::uint8_t*>(target->pixels) +
                static_cast<std::size_t>(y) * static_cast<std::size_t>(target->pitch);
    const std::uint8_t* in = y < surface.Height() ? surface.Row(y) : nullptr;
    for (int x = area.x0; x <= area.x1; ++x) {
      std::uint8_t colour = in && x < surface.Width() ? in[x] : 0;
      std::uint32_t value = s.mapped[colour & 15];
      // Formats narrower than 32 bits keep the value in the low bytes (little-endian hosts).
      std::memcpy(out + static_cast<std::size_t>(x) * bytes, &value, bytes);
    }
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  SDL_Rect rect{area.x0, area.y0, area.W(), area.H()};
  SDL_UpdateWindowSurfaceRects(s.window, &rect, 1);
}

}  // namespace

bool Start() {
  State& s = S();
  if (s.running) return true;
  // Without a named display there is nothing to show on; not even SDL is started.
  if (!Named("DISPLAY") && !Named("WAYLAND_DISPLAY")) return false;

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
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  bool desktop = driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
  if (!desktop) {
    // Offscreen and dummy drivers show nothing to anyone.
    SDL_Quit();
    return false;
  }
  if (std::strcmp(driver, "x11") == 0) {
    // Paint straight into a shared-memory image instead of starting OpenGL for a texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  s.running = true;
  return true;
}

Size DesktopSize() {
  SDL_Rect bounds{};
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0 && SDL_GetDisplayBounds(0, &bounds) != 0) {
    return {};
  }
  return {bounds.w, bounds.h};
}

std::string DriverName() {
  if (!S().running) return "";
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver ? driver : "";
}

bool Open(const Surface& surface) {
  State& s = S();
  if (!s.running) return false;
  Close();
  // Created hidden so it can be marked as not activated by the player before the window manager
  // sees it; resizable, since window managers do not maximize fixed-size windows.
  s.window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              kRestoredWidth, kRestoredHeight,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_RESIZABLE);
  if (!s.window) return false;
  MarkNotUserActivated(s.window);
  SDL_ShowWindow(s.window);
  if (!SDL_GetWindowSurface(s.window)) {
    // Nothing could ever be painted into it: better no window than a blank one.
    Close();
    return false;
  }
  s.painted = nullptr;
  Paint(surface, Rect{});
  return true;
}

bool IsOpen() {
  return S().window != nullptr;
}

void Show(const Surface& surface, const Rect& changed) {
  if (!S().window) return;
  Paint(surface, changed);
}

void Pump(const Surface& surface) {
  State& s = S();
  if (!s.running) return;
  SDL_Event event;
  bool expose = false;
  while (SDL_PollEvent(&event)) {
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
  if (!s.window) return;
  if (s.repaint_all) {
    Paint(surface, Rect{});
  } else if (expose) {
    // The window surface still holds the picture; send all of it again.
    if (SDL_UpdateWindowSurface(s.window) != 0) {
      s.repaint_all = true;
      Paint(surface, Rect{});
    }
  }
}

void Close() {
  State& s = S();
  if (!s.window) return;
  SDL_DestroyWindow(s.window);
  s.window = nullptr;
  s.painted = nullptr;
  s.repaint_all = false;
}

void Stop() {
  State& s = S();
  Close();
  if (!s.running) return;
  SDL_Quit();
  s.running = false;
  s.mapped_format = 0;
}

}  // namespace graph::window
