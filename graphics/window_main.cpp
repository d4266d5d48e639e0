// lumano-window: the window process. Shows the game's shared picture in a desktop window with
// SDL2 video, scaled to fit, and hands back the keys typed into it. Started by the game, on the
// socket and the picture it was given; it ends with the game, and anything that goes wrong here
// (a lost display, a crash) costs only the window.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "graphics/icon.h"
#include "graphics/layout.h"
#include "graphics/surface.h"
#include "graphics/sway.h"
#include "graphics/window_protocol.h"
#include "graphics/x11.h"

namespace {

using graph::layout::Box;
namespace wire = graph::wire;

constexpr char kTitle[] = "LuMaNo";
constexpr char kAppId[] = "lumano";
constexpr int kW = wire::kWidth;
constexpr int kH = wire::kHeight;

struct State {
  wire::Picture* picture = nullptr;
  bool x11 = false;
  bool sway = false;  // Wayland with sway's command socket: the window is placed through it
  SDL_Window* window = nullptr;
  int serial = 0;
  int display_fd = -1;
  bool exposed = false;  // mapped and exposed: painting now reaches the screen
  bool told_shown = false;
  SDL_Surface* painted = nullptr;  // the window surface the picture was last painted into whole
  int painted_w = 0, painted_h = 0;
  Box view;  // the part of the window the picture fills
  std::uint32_t mapped_format = 0;
  std::array<std::uint32_t, 16> mapped{};
  Box at;                       // where the window's client was asked to go
  graph::layout::Frame frame;   // the decorations it was placed with
  bool placed = false;          // placed by what the desktop said of the terminal
  graph::layout::Box work;      // the free area it was placed in
  long long terminal = 0;       // sway: the terminal's container
  std::optional<Box> floating;  // sway: the terminal's frame where the terminal floats
  bool give_focus = true;       // sway: the focus goes back to the terminal once it is placed
  SDL_Window* spare = nullptr;  // X11: the last window, hidden and nameless (see Stow)
  Box spare_at;                 // where it was
  bool held = false;            // shown again: SDL hears its events once its picture is out
};

State& S() {
  static State state;
  return state;
}

// While the display is being reached or a window brought up, a thread of its own tells the game
// once a second that the display answered something meanwhile, so that the game tells a slow
// display from a stuck one. The main thread then sleeps only waiting for the display (Xlib's
// reads block in poll), so each time it woke is an answer; stuck, it never wakes.
std::atomic<bool> busy{false};
pid_t main_thread = 0;

void Busy(bool now) {
  if (busy.exchange(now) != now && now) busy.notify_one();
}

long long Answered() {
  char path[64], text[2048];
  std::snprintf(path, sizeof path, "/proc/self/task/%d/status", static_cast<int>(main_thread));
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return 0;
  text[got] = 0;
  const char* woken = std::strstr(text, "\nvoluntary_ctxt_switches:");
  return woken ? std::strtoll(woken + 25, nullptr, 10) : 0;
}

void WatchProgress() {
  for (;;) {
    busy.wait(false);
    long long last = Answered();
    while (busy.load()) {
      timespec second{1, 0};
      while (nanosleep(&second, &second) != 0 && errno == EINTR) {
      }
      const long long now = Answered();
      if (now > last && busy.load()) {
        wire::Message m{wire::kProgress, 0, 0, 0};
        send(wire::kSocketFd, &m, sizeof m, MSG_DONTWAIT | MSG_NOSIGNAL);
      }
      last = now;
    }
  }
}

void Say(wire::Type type, int a = 0, int b = 0) {
  wire::Message m{type, a, b, S().serial};
  // The game reads whenever it waits; a full socket means it is gone or stuck, and it only loses
  // what it could not have used.
  if (send(wire::kSocketFd, &m, sizeof m, MSG_DONTWAIT | MSG_NOSIGNAL) < 0 && errno == EPIPE) {
    _exit(0);
  }
}

void MapPalette(const SDL_PixelFormat* format) {
  State& s = S();
  if (s.mapped_format == format->format) return;
  for (std::size_t i = 0; i < graph::kPalette.size(); ++i) {
    s.mapped[i] =
        SDL_MapRGB(format, graph::kPalette[i].r, graph::kPalette[i].g, graph::kPalette[i].b);
  }
  s.mapped_format = format->format;
}

inline void Put(std::uint8_t* row, int x, std::size_t bytes, std::uint32_t value) {
  // Formats narrower than 32 bits keep the value in the low bytes (little-endian hosts).
  std::memcpy(row + static_cast<std::size_t>(x) * bytes, &value, bytes);
}

// Draws the picture's pixels x0..x1, y0..y1 into the window surface, scaled into the view, and
// returns the window rectangle they cover.
SDL_Rect Draw(SDL_Surface* target, int x0, int y0, int x1, int y1) {
  State& s = S();
  const Box& v = s.view;
  const std::uint8_t* pixels = s.picture->pixels;
  const std::size_t bytes = target->format->BytesPerPixel;
  auto row_of = [&](int y) {
    return static_cast<std::uint8_t*>(target->pixels) +
           static_cast<std::size_t>(y) * static_cast<std::size_t>(target->pitch);
  };
  if (v.w >= kW && v.h >= kH) {
    // A whole-number enlargement: each pixel a k x k block.
    const int k = v.w / kW;
    for (int y = y0; y <= y1; ++y) {
      std::uint8_t* first = row_of(v.y + y * k);
      for (int x = x0; x <= x1; ++x) {
        const std::uint32_t value = s.mapped[pixels[y * kW + x] & 15];
        for (int i = 0; i < k; ++i) Put(first, v.x + x * k + i, bytes, value);
      }
      for (int i = 1; i < k; ++i) {
        std::memcpy(row_of(v.y + y * k + i) + static_cast<std::size_t>(v.x + x0 * k) * bytes,
                    first + static_cast<std::size_t>(v.x + x0 * k) * bytes,
                    static_cast<std::size_t>((x1 - x0 + 1) * k) * bytes);
      }
    }
    return SDL_Rect{v.x + x0 * k, v.y + y0 * k, (x1 - x0 + 1) * k, (y1 - y0 + 1) * k};
  }
  // Reduced: each window pixel the mean of the picture pixels it covers.
  const int tx0 = x0 * v.w / kW, tx1 = std::min(((x1 + 1) * v.w + kW - 1) / kW, v.w) - 1;
  const int ty0 = y0 * v.h / kH, ty1 = std::min(((y1 + 1) * v.h + kH - 1) / kH, v.h) - 1;
  for (int ty = ty0; ty <= ty1; ++ty) {
    const int sy0 = ty * kH / v.h, sy1 = std::max(sy0 + 1, (ty + 1) * kH / v.h);
    std::uint8_t* out = row_of(v.y + ty);
    for (int tx = tx0; tx <= tx1; ++tx) {
      const int sx0 = tx * kW / v.w, sx1 = std::max(sx0 + 1, (tx + 1) * kW / v.w);
      int r = 0, g = 0, b = 0;
      for (int sy = sy0; sy < sy1; ++sy) {
        for (int sx = sx0; sx < sx1; ++sx) {
          const graph::Rgb& c = graph::kPalette[pixels[sy * kW + sx] & 15];
          r += c.r;
          g += c.g;
          b += c.b;
        }
      }
      const int n = (sy1 - sy0) * (sx1 - sx0);
      Put(out, v.x + tx, bytes,
          SDL_MapRGB(target->format, static_cast<Uint8>(r / n), static_cast<Uint8>(g / n),
                     static_cast<Uint8>(b / n)));
    }
  }
  return SDL_Rect{v.x + tx0, v.y + ty0, tx1 - tx0 + 1, ty1 - ty0 + 1};
}

// Puts the rectangle of the window surface on the screen. Over a link without shared memory the
// pixels go as filled rectangles of their colours where that is fewer bytes than an image.
void Present(SDL_Surface* target, const SDL_Rect& rect) {
  State& s = S();
  if (s.x11 && graph::x11::Remote() && graph::x11::PutRuns(s.window, target, rect, s.mapped[0])) {
    return;
  }
  SDL_UpdateWindowSurfaceRects(s.window, &rect, 1);
}

void MoveOnSway(bool focus);

// Sends what changed in the picture to the screen, or all of it when the window surface is new
// (first exposed, resized).
void Paint() {
  State& s = S();
  if (!s.window || !s.exposed) return;
  SDL_Surface* target = SDL_GetWindowSurface(s.window);
  if (!target) return;
  const bool whole = target != s.painted || target->w != s.painted_w || target->h != s.painted_h;
  std::uint64_t changed = s.picture->changed.exchange(wire::kNothing);
  if (!whole && changed == wire::kNothing) return;
  int x0 = wire::Field(changed, 0), y0 = wire::Field(changed, 1);
  int x1 = std::min(wire::Field(changed, 2), kW - 1),
      y1 = std::min(wire::Field(changed, 3), kH - 1);
  if (whole) {
    x0 = y0 = 0;
    x1 = kW - 1;
    y1 = kH - 1;
  }
  if (x0 > x1 || y0 > y1) return;
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
  MapPalette(target->format);
  if (whole) {
    s.view = graph::layout::Fit(target->w, target->h);
    SDL_FillRect(target, nullptr, s.mapped[0]);
  }
  SDL_Rect rect = Draw(target, x0, y0, x1, y1);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (whole) {
    Present(target, SDL_Rect{0, 0, target->w, target->h});
    s.painted = target;
    s.painted_w = target->w;
    s.painted_h = target->h;
  } else {
    Present(target, rect);
  }
  if (!s.told_shown) {
    s.told_shown = true;
    MoveOnSway(s.give_focus);
    Busy(false);
    Say(wire::kShown);
  }
}

void Destroy() {
  State& s = S();
  if (!s.window) return;
  SDL_DestroyWindow(s.window);
  s.window = nullptr;
  s.display_fd = -1;
  s.exposed = false;
  s.painted = nullptr;
  s.placed = false;
  Busy(false);
}

// X11: the window goes from the screen without waiting for the server to tell it did, loses its
// title, and is kept for the next window (over a slow link, each question to the server costs a
// round trip, and making a window or waiting for it to go takes a dozen). Hidden and nameless it
// is nothing a player or a desktop shows. Elsewhere the window is destroyed.
void Stow() {
  State& s = S();
  if (!s.window) return;
  // One never shown may be on a display that stopped answering: destroyed, which waits for the
  // server, so that a stuck one stays stuck and the game ends it.
  if (!s.x11 || !s.told_shown) {
    Destroy();
    return;
  }
  if (s.spare) SDL_DestroyWindow(s.spare);
  graph::x11::Withdraw(s.window);
  SDL_SetWindowTitle(s.window, "");
  graph::x11::HearExposures(nullptr);
  s.spare = s.window;
  s.spare_at = s.at;
  s.window = nullptr;
  s.display_fd = -1;
  s.exposed = false;
  s.painted = nullptr;
  s.placed = false;
  Busy(false);
}

// The terminal's cells on the screen as the game last told them, within the terminal's own
// window `inner`: cells of the size the terminal tells (else its window's share), the grid
// centred in what is left over (a terminal's border).
graph::layout::Cells ReadCells(const Box& inner) {
  graph::layout::Cells cells;
  const wire::Text& shared = S().picture->text;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::uint32_t before = shared.serial.load();
    if (before & 1) continue;
    cells.cols = std::clamp(shared.cols, 0, wire::kTextCols);
    cells.rows = std::clamp(shared.rows, 0, wire::kTextRows);
    const int pixel_w = shared.pixel_w, pixel_h = shared.pixel_h;
    cells.text.assign(static_cast<std::size_t>(cells.cols * cells.rows), 0);
    for (int r = 0; r < cells.rows; ++r) {
      std::memcpy(cells.text.data() + static_cast<std::size_t>(r * cells.cols),
                  shared.cells + r * wire::kTextCols, static_cast<std::size_t>(cells.cols));
    }
    if (shared.serial.load() != before) continue;
    if (cells.cols <= 0 || cells.rows <= 0) break;
    int cw = pixel_w >= cells.cols ? pixel_w / cells.cols : inner.w / cells.cols;
    int ch = pixel_h >= cells.rows ? pixel_h / cells.rows : inner.h / cells.rows;
    cw = std::clamp(cw, 1, std::max(inner.w / cells.cols, 1));
    ch = std::clamp(ch, 1, std::max(inner.h / cells.rows, 1));
    cells.area = Box{inner.x + (inner.w - cw * cells.cols) / 2,
                     inner.y + (inner.h - ch * cells.rows) / 2, cw * cells.cols, ch * cells.rows};
    return cells;
  }
  return graph::layout::Cells{};
}

// What the desktop says of the terminal: X11's server, sway's tree; nothing elsewhere.
graph::layout::Desk AskDesk() {
  State& s = S();
  if (s.x11) return graph::x11::Ask();
  graph::layout::Desk desk;
  if (!s.sway) return desk;
  const std::optional<graph::sway::Node> terminal =
      graph::sway::FindTerminal(s.picture->terminal.load());
  if (!terminal) return desk;
  s.terminal = terminal->id;
  s.picture->terminal.store(terminal->id);
  desk = graph::sway::DeskOf(*terminal);
  s.floating.reset();
  if (terminal->floating) s.floating = desk.terminal;
  return desk;
}

// Where the window goes: beside the terminal on its monitor, off its text (see
// graphics/NOTES.md). `text` tells how many of the terminal's text cells it covers there; -1
// where nothing tells where the terminal is. Where the desktop places windows itself (Wayland
// without sway) only the size counts: the window fits on the screen.
Box Placement(int& text) {
  State& s = S();
  graph::layout::Desk desk = AskDesk();
  const int count = std::max(SDL_GetNumVideoDisplays(), 1);
  int chosen = 0;
  if (desk.terminal && !desk.monitor) {
    const int cx = desk.terminal->x + desk.terminal->w / 2;
    const int cy = desk.terminal->y + desk.terminal->h / 2;
    for (int i = 0; i < count; ++i) {
      SDL_Rect b{};
      if (SDL_GetDisplayBounds(i, &b) == 0 && cx >= b.x && cx < b.x + b.w && cy >= b.y &&
          cy < b.y + b.h) {
        chosen = i;
        break;
      }
    }
  }
  // The monitor's bounds with the desktop's free area in them, as the desktop told it last
  // (SDL would ask the X server again each time).
  SDL_Rect bounds{};
  if (desk.monitor) {
    bounds = SDL_Rect{desk.monitor->x, desk.monitor->y, desk.monitor->w, desk.monitor->h};
  } else if (SDL_GetDisplayBounds(chosen, &bounds) != 0) {
    bounds = SDL_Rect{0, 0, kW, kH};
  }
  Box work{bounds.x, bounds.y, bounds.w, bounds.h};
  if (desk.work) {
    const int x0 = std::max(work.x, desk.work->x), y0 = std::max(work.y, desk.work->y);
    const int x1 = std::min(work.x + work.w, desk.work->x + desk.work->w);
    const int y1 = std::min(work.y + work.h, desk.work->y + desk.work->h);
    if (x1 > x0 && y1 > y0) work = Box{x0, y0, x1 - x0, y1 - y0};
  }
  // A compositor's decorations are not told before the window has them: guessed on the large
  // side, so that the window fits.
  if (!s.x11 && !desk.terminal) desk.frame = {8, 8, 32, 8};
  graph::layout::Cells cells;
  if (desk.inner) cells = ReadCells(*desk.inner);
  const Box at = graph::layout::Place(work, desk.terminal, desk.frame,
                                      graph::layout::NaturalFactor(desk.dpi), &cells);
  s.frame = desk.frame;
  s.work = work;
  text = !desk.terminal  ? -1
         : cells.Known() ? graph::layout::CoveredText(graph::layout::Framed(at, desk.frame), cells)
                         : 0;
  return at;
}

// sway: the window, now mapped where sway put it, moved to its place, and the keyboard focus
// given back to the terminal (sway gives it to every new window). `focus`: the first time.
void MoveOnSway(bool focus) {
  State& s = S();
  if (!s.sway || !s.placed) return;
  // Once sway has taken in the window's first picture, its tree holds the window.
  graph::x11::Roundtrip(graph::x11::WaylandDisplay(s.window));
  const std::optional<graph::sway::Node> own = graph::sway::FindOwn();
  if (!own) return;
  // Its decorations as sway tells them once laid out, else (just mapped) as they were guessed:
  // the frame then stays within the box that was kept off the text.
  graph::sway::Node window = *own;
  window.frame = {std::max(own->frame.left, s.frame.left),
                  std::max(own->frame.right, s.frame.right), std::max(own->frame.top, s.frame.top),
                  std::max(own->frame.bottom, s.frame.bottom)};
  graph::sway::Run(
      graph::sway::MoveCommand(window, s.at.x, s.at.y, s.work, focus ? s.terminal : 0));
}

// The window again where it covers no text, where the text came under it.
void Retext() {
  State& s = S();
  if (!s.window || !s.placed || !(s.x11 || s.sway)) return;
  const graph::layout::Desk desk = AskDesk();
  if (!desk.inner) return;
  const graph::layout::Cells cells = ReadCells(*desk.inner);
  if (!cells.Known() ||
      graph::layout::CoveredText(graph::layout::Framed(s.at, s.frame), cells) == 0) {
    return;
  }
  int text = 0;
  const Box at = Placement(text);
  if (at.w != s.at.w || at.h != s.at.h) return;  // only a move: a new size would paint again
  s.at = at;
  if (s.sway) {
    if (s.told_shown) MoveOnSway(false);
    return;
  }
  SDL_SetWindowPosition(s.window, at.x, at.y);
}

void Open(int serial, bool may_decline) {
  State& s = S();
  s.serial = serial;
  s.told_shown = false;
  Busy(true);
  int text = -1;
  const Box at = Placement(text);
  const bool placed = (s.x11 || s.sway) && text >= 0;
  // sway raises a floating window that gets the focus: a floating terminal given the focus back
  // would hide the part of the window over it. That window keeps the focus instead (the keys
  // typed into it count), and where the picture can go inside the terminal, that is better.
  const bool over_floating =
      s.sway && s.floating &&
      graph::layout::Overlap(graph::layout::Framed(at, s.frame), *s.floating);
  // Where the picture can go inside the terminal instead, no window goes over text, nor where
  // nothing tells where it would go.
  if (may_decline && (text != 0 || over_floating)) {
    Stow();
    Busy(false);
    Say(wire::kDeclined);
    return;
  }
  Stow();
  s.at = at;
  s.placed = placed;
  s.give_focus = !over_floating;
  if (s.spare && s.spare_at.w == at.w && s.spare_at.h == at.h) {
    // The last window again: named, moved and shown, with no question to the server.
    s.window = s.spare;
    s.spare = nullptr;
    SDL_SetWindowTitle(s.window, kTitle);
    s.display_fd = graph::x11::EventDescriptor(s.window);
    s.held = graph::x11::HearExposures(s.window);
    graph::x11::MapAt(s.window, at.x, at.y);
    // Waiting for its exposure, this thread wakes for the game's messages too: the display's
    // own events tell the game it answers (the main loop below), not the wakeups.
    if (s.held) Busy(false);
    return;
  }
  if (s.spare) SDL_DestroyWindow(s.spare);
  s.spare = nullptr;
  s.held = false;
  // On Wayland the compositor places the window (sway moves it once it is there).
  const int x = s.x11 ? at.x : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
  const int y = s.x11 ? at.y : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
  // Created hidden at its final place and size, so the window manager sees it once, already
  // marked as not activated by the player. Of a fixed size (equal least and largest sizes): a
  // tiling window manager (i3, sway) then floats it instead of taking half the terminal's room.
  // SDL says so on X11; on Wayland KeepSize does.
  s.window = SDL_CreateWindow(kTitle, x, y, at.w, at.h, SDL_WINDOW_HIDDEN);
  if (!s.window) {
    Busy(false);
    Say(wire::kClosed);
    return;
  }
  graph::icon::Set(s.window, s.x11 && graph::x11::Remote());
  s.display_fd = graph::x11::EventDescriptor(s.window);
  graph::x11::MarkNotUserActivated(s.window);
  graph::x11::HearExposures(s.window);
  graph::x11::ShowKeepingFocus(s.window);
  graph::x11::KeepSize(s.window, at.w, at.h);
}

// Every key typed into the window counts, whenever it came: as the window came up, or as it
// goes.
void Key(int code, bool extended = false) {
  Say(wire::kKey, code, extended ? 1 : 0);
}

void Handle(const SDL_Event& event) {
  State& s = S();
  switch (event.type) {
    case SDL_WINDOWEVENT:
      if (!s.window || event.window.windowID != SDL_GetWindowID(s.window)) return;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          Stow();
          Say(wire::kClosed);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          // The window surface still holds the picture: sent again as it is.
          if (s.exposed && s.painted) {
            Present(s.painted, SDL_Rect{0, 0, s.painted_w, s.painted_h});
          }
          s.exposed = true;
          break;
        case SDL_WINDOWEVENT_SHOWN:
          // X11 tells of the exposure that follows; Wayland's first frame is ours to send.
          if (!s.x11) s.exposed = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          s.painted = nullptr;
          break;
        default:
          break;
      }
      break;
    case SDL_TEXTINPUT:
      for (const char* c = event.text.text; *c; ++c) {
        const auto ch = static_cast<unsigned char>(*c);
        if (ch >= 32 && ch < 127) Key(ch);
      }
      break;
    case SDL_KEYDOWN:
      switch (event.key.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
          Key(13);
          break;
        case SDLK_BACKSPACE:
          Key(8);
          break;
        case SDLK_ESCAPE:
          Key(27);
          break;
        case SDLK_UP:
          Key(72, true);
          break;
        case SDLK_DOWN:
          Key(80, true);
          break;
        case SDLK_LEFT:
          Key(75, true);
          break;
        case SDLK_RIGHT:
          Key(77, true);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

// Wayland: the window goes, and then this process, once the keys typed into the window before
// the compositor took the keyboard back are handed on (SDL 2.26 would crash in a second
// window's first configure where the client draws its decorations).
[[noreturn]] void Retire() {
  State& s = S();
  void* display = s.window ? graph::x11::WaylandDisplay(s.window) : nullptr;
  for (SDL_Event event; SDL_PollEvent(&event);) Handle(event);
  const bool unshown = !s.told_shown;
  // The surface ended at once where it can be (SDL would unmap it first and end it a round trip
  // later, and weston leaves the keyboard with no window in between).
  if (!s.window || !graph::x11::EndSurface(s.window)) Destroy();
  // Once the compositor has answered after the window's end, no key comes to it any more; those
  // that came before are handed on (SDL is asked for nothing else now).
  graph::x11::Roundtrip(display);
  for (SDL_Event event; SDL_PollEvent(&event);) {
    if (event.type == SDL_TEXTINPUT || event.type == SDL_KEYDOWN) Handle(event);
  }
  if (unshown) Say(wire::kClosed);
  _exit(0);
}

// Everything the game said so far. Its end ends this process. A window asked for is opened
// once everything said before it is heard (the text it must leave free among it).
void Listen(bool& hello) {
  int open = 0;
  bool may_decline = false;
  for (;;) {
    wire::Message m{};
    ssize_t got = recv(wire::kSocketFd, &m, sizeof m, MSG_DONTWAIT | MSG_TRUNC);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) break;
    if (got != static_cast<ssize_t>(sizeof m)) _exit(0);
    if (!hello) {
      if (m.type != wire::kHello || m.a != static_cast<int>(wire::kMagic) ||
          m.b != static_cast<int>(wire::kVersion)) {
        _exit(0);
      }
      hello = true;
      continue;
    }
    switch (m.type) {
      case wire::kOpen:
        open = m.window;
        may_decline = m.a == 1;
        break;
      case wire::kClose:
        if (open == m.window) open = 0;
        if (!S().x11) Retire();
        if (m.window == S().serial && S().window) {
          // One closed before it was shown is said to be gone: the game waits for it no more.
          const bool unshown = !S().told_shown;
          Stow();
          if (unshown) Say(wire::kClosed);
        }
        break;
      case wire::kPaint:
        Paint();
        break;
      case wire::kText:
        Retext();
        break;
      default:
        _exit(0);
    }
  }
  if (open != 0) Open(open, may_decline);
}

bool StartVideo() {
  // No signal handlers, no screensaver block, no compositor bypass; closing the window is not a
  // request to end; the window never takes the focus when shown.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // One application with the program: X11's class and Wayland's app id are the desktop entry's.
  // SDL 2.26 takes them from the environment only.
  setenv("SDL_VIDEO_X11_WMCLASS", kAppId, 1);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kAppId, 1);
  // Only desktop drivers, unless the player asks for one: a failed X11 connection must not fall
  // through to taking over the whole screen.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11,wayland", SDL_HINT_DEFAULT);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  if (std::strcmp(driver, "x11") == 0) {
    S().x11 = true;
    // Paint straight into a shared-memory image instead of starting OpenGL for a texture (X11
    // has that; Wayland's window surface needs SDL's renderer).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Say(wire::kDisplay, 1);
  } else if (std::strcmp(driver, "wayland") == 0) {
    // sway tells where the terminal is and moves windows on request; other compositors place
    // windows themselves.
    S().sway = graph::sway::Reachable();
    Say(wire::kDisplay, 2);
  } else {
    return false;  // offscreen and dummy drivers show nothing to anyone
  }
  return true;
}

}  // namespace

int main() {
  // Ends with the game, even while stuck on a display that never answers.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  signal(SIGPIPE, SIG_IGN);
  // Only the socket and the picture are ours to hold; anything else the game left open stays
  // with the game.
  close_range(wire::kPictureFd + 1, ~0U, 0);
  struct stat given {};
  if (fstat(wire::kPictureFd, &given) != 0 ||
      static_cast<std::size_t>(given.st_size) < sizeof(wire::Picture)) {
    return 1;
  }
  void* mapped =
      mmap(nullptr, sizeof(wire::Picture), PROT_READ | PROT_WRITE, MAP_SHARED, wire::kPictureFd, 0);
  if (mapped == MAP_FAILED) return 1;
  close(wire::kPictureFd);
  S().picture = static_cast<wire::Picture*>(mapped);

  Say(wire::kHello, static_cast<int>(wire::kMagic), static_cast<int>(wire::kVersion));
  main_thread = getpid();
  std::thread(WatchProgress).detach();
  Busy(true);
  if (!StartVideo()) return 0;
  const int server = S().x11 ? graph::x11::Connect() : -1;
  Busy(false);
  bool hello = false;
  unsigned long heard = graph::x11::Heard();
  std::chrono::steady_clock::time_point told_progress{};
  for (;;) {
    Listen(hello);
    // Painted as soon as it is exposed, before SDL takes its events: SDL asks the server a
    // question about many of those that come before the exposure (a round trip each over a
    // slow link). A window shown again waits for its exposure there alone.
    if (server >= 0) graph::x11::Watch();
    if (graph::x11::TakeExposed() && S().window) {
      S().exposed = true;
      Paint();
    }
    const bool hold = S().window && S().held && !S().told_shown;
    if (hold && graph::x11::Heard() != heard) {
      // The display answered while the window waits for its exposure: slow, not stuck.
      heard = graph::x11::Heard();
      const auto now = std::chrono::steady_clock::now();
      if (now - told_progress >= std::chrono::seconds(1)) {
        told_progress = now;
        Say(wire::kProgress);
      }
    }
    if (!hold) {
      for (SDL_Event event; SDL_PollEvent(&event);) Handle(event);
      Paint();
      // Painting waits for the server, and what arrived meanwhile sits in Xlib's queue where
      // no poll sees it: read again until nothing is left.
      SDL_PumpEvents();
      SDL_Event peek;
      if (SDL_PeepEvents(&peek, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) continue;
    }
    pollfd fds[3] = {
        {wire::kSocketFd, POLLIN, 0}, {server, POLLIN, 0}, {S().display_fd, POLLIN, 0}};
    const nfds_t count = S().display_fd >= 0 && !hold ? 3 : 2;
    if (poll(fds, count, -1) < 0 && errno != EINTR) return 0;
    // A display connection that hung up: the window is lost, and with it this process.
    for (nfds_t i = 1; i < count; ++i) {
      if (fds[i].revents & (POLLHUP | POLLERR | POLLNVAL)) return 0;
    }
    if (fds[1].revents & POLLIN) graph::x11::Watch();
  }
}
