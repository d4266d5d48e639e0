// The game's side of the window process: starting it, the shared picture, the socket, its end.
#include "graphics/window.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/epoll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "console/picture.h"
#include "graphics/window_protocol.h"

extern char** environ;

namespace graph::window {
namespace {

// A window process must say hello this soon after its start. Reaching its display, and then
// showing a window asked for, may take as long as the display keeps answering (a slow link), but
// no more than this since its last answer (a display that accepts and never answers, a stalled
// link, a window manager that never maps the window); else it is ended, and the next window has a
// new one.
constexpr int kHelloMs = 2000;
constexpr int kDisplayMs = 10000;
constexpr int kShownMs = 10000;
// How long an ended window process is given to be gone before it is left to be reaped later.
constexpr int kReapMs = 100;

enum class Phase { kNone, kHello, kDisplay, kReady };

struct State {
  Phase phase = Phase::kNone;
  pid_t pid = -1;
  int socket = -1;
  int pidfd = -1;
  int timer = -1;
  int wake = -1;  // epoll over the three above
  wire::Picture* picture = nullptr;
  std::string driver;
  int serial = 0;       // of the last window asked for
  bool wanted = false;  // a window asked for and not closed since
  bool shown = false;
  bool awaited = false;   // the window asked for last has neither been shown nor said to be gone
  bool declined = false;  // the window asked for last was declined
  bool lost = false;      // the window process went while a window was wanted
  // A window process on Wayland whose window was closed: it goes by itself once it has handed
  // on the keys typed into the window before the compositor took the keyboard back.
  bool retiring = false;
  std::vector<std::uint8_t> text;  // the terminal's cells last passed on
  int text_cols = 0, text_rows = 0, pixel_w = 0, pixel_h = 0;
  std::uint64_t text_version = ~0ull;  // the console's window when its text was passed on
  // The picture shown inside the terminal instead of a window, and the surface it shows.
  bool inside = false;
  bool may_inside = false;  // the window asked for last may give way to it
  const Surface* surface = nullptr;
  std::vector<pid_t> unreaped;  // ended, not yet gone
  std::int64_t terminal = 0;    // the terminal's window as the last window process named it
};

State& S() {
  static State state;
  return state;
}

void Listen();
void PassText();
void GoInside();
void ShowInside();

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Descriptors of ours stay above the standard three and the two the window process is given, so
// that placing them there never meets one of them.
int Lifted(int fd) {
  if (fd < 0 || fd > wire::kPictureFd) return fd;
  int lifted = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  close(fd);
  return lifted;
}

void Arm(int ms) {
  itimerspec when{};
  when.it_value.tv_sec = ms / 1000;
  when.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  timerfd_settime(S().timer, 0, &when, nullptr);
}

bool Send(wire::Type type, int a = 0, int b = 0) {
  State& s = S();
  if (s.socket < 0) return false;
  wire::Message message{type, a, b, s.serial};
  // A full socket drops the message: the shared picture carries what changed, and the window
  // process reads it in full the next time it reads any of it.
  ssize_t sent = send(s.socket, &message, sizeof message, MSG_DONTWAIT | MSG_NOSIGNAL);
  return sent == static_cast<ssize_t>(sizeof message) || (sent < 0 && errno == EAGAIN);
}

void ReapEnded() {
  State& s = S();
  std::erase_if(s.unreaped, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

// The window process is gone or made to go: the window ends as when the player closes it.
void End() {
  State& s = S();
  if (s.pid < 0) return;
  if (s.wanted) s.lost = true;
  // Its process group with it: whatever it started (a library's helper) goes too.
  kill(-s.pid, SIGKILL);
  kill(s.pid, SIGKILL);
  bool gone = false;
  if (s.pidfd >= 0) {
    pollfd exited{s.pidfd, POLLIN, 0};
    gone = poll(&exited, 1, kReapMs) > 0;
  }
  if (!gone || waitpid(s.pid, nullptr, WNOHANG) == 0) s.unreaped.push_back(s.pid);
  CloseFd(s.socket);
  CloseFd(s.pidfd);
  CloseFd(s.timer);
  CloseFd(s.wake);
  if (s.picture && s.picture->terminal.load() != 0) s.terminal = s.picture->terminal.load();
  if (s.picture) munmap(s.picture, sizeof(wire::Picture));
  s.picture = nullptr;
  s.pid = -1;
  s.phase = Phase::kNone;
  s.driver.clear();
  s.shown = false;
  s.wanted = false;
  s.awaited = false;
  s.retiring = false;
  s.text.clear();
}

// The window process beside the real program file: it is the program's own part, never one found
// on a search path.
std::string ProgramPath() {
  char exe[PATH_MAX];
  if (!realpath("/proc/self/exe", exe)) return "";
  std::string path = exe;
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1) + wire::kProgramFile;
}

bool Start() {
  State& s = S();
  ReapEnded();
  std::string path = ProgramPath();
  if (path.empty()) return false;

  int memory = Lifted(memfd_create("lumano-picture", MFD_CLOEXEC));
  if (memory < 0) return false;
  void* mapped = MAP_FAILED;
  if (ftruncate(memory, sizeof(wire::Picture)) == 0) {
    mapped = mmap(nullptr, sizeof(wire::Picture), PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0);
  }
  int pair[2] = {-1, -1};
  if (mapped == MAP_FAILED || socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
    if (mapped != MAP_FAILED) munmap(mapped, sizeof(wire::Picture));
    close(memory);
    return false;
  }
  pair[0] = Lifted(pair[0]);
  pair[1] = Lifted(pair[1]);
  s.picture = new (mapped) wire::Picture;
  s.picture->changed.store(wire::kNothing);
  s.picture->terminal.store(s.terminal);

  // Its environment is the game's, but for the session bus: where there is none, SDL (through
  // libdbus) would start one of its own (dbus-launch and a dbus-daemon), which outlives the game,
  // and on a display that never answers hangs there. An address that is no address ends that at
  // once; a session that has a bus keeps it.
  std::vector<char*> env;
  static char no_bus[] = "DBUS_SESSION_BUS_ADDRESS=disabled:";
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  for (char** var = environ; *var; ++var) {
    if (!(bus && *bus) && std::strncmp(*var, "DBUS_SESSION_BUS_ADDRESS=", 25) == 0) continue;
    env.push_back(*var);
  }
  if (!(bus && *bus)) env.push_back(no_bus);
  env.push_back(nullptr);

  // Started by fork and exec rather than posix_spawn: that waits until the new process has run
  // as far as its exec, which on a loaded machine can take milliseconds; a fork returns at once.
  // A file that is missing or cannot be run is not even tried.
  char* argv[] = {const_cast<char*>(wire::kProgramFile), nullptr};
  pid_t pid = access(path.c_str(), X_OK) == 0 ? fork() : -1;
  if (pid == 0) {
    // Only async-signal-safe calls from here on. Its descriptors: the socket and the picture in
    // their places, /dev/null for the standard ones (nothing of it reaches the terminal, and it
    // reads nothing from there); every other one of ours is close-on-exec. Handlers go with the
    // exec, but ignored signals would stay ignored; a process group of its own keeps the
    // terminal's Ctrl-C and Ctrl-Z for the game.
    int null_in = open("/dev/null", O_RDONLY);
    int null_out = open("/dev/null", O_WRONLY);
    if (null_in < 0 || null_out < 0 || dup2(null_in, 0) < 0 || dup2(null_out, 1) < 0 ||
        dup2(null_out, 2) < 0 || dup2(pair[1], wire::kSocketFd) < 0 ||
        dup2(memory, wire::kPictureFd) < 0) {
      _exit(127);
    }
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD})
      sigaction(sig, &plain, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    setpgid(0, 0);
    execve(path.c_str(), argv, env.data());
    _exit(127);
  }
  close(pair[1]);
  close(memory);
  if (pid < 0) {
    close(pair[0]);
    munmap(s.picture, sizeof(wire::Picture));
    s.picture = nullptr;
    return false;
  }

  s.pid = pid;
  s.socket = pair[0];
  fcntl(s.socket, F_SETFL, fcntl(s.socket, F_GETFL) | O_NONBLOCK);
  s.pidfd = Lifted(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  s.timer = Lifted(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK));
  s.wake = Lifted(epoll_create1(EPOLL_CLOEXEC));
  if (s.timer < 0 || s.wake < 0) {
    End();
    return false;
  }
  for (int fd : {s.socket, s.pidfd, s.timer}) {
    if (fd < 0) continue;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    epoll_ctl(s.wake, EPOLL_CTL_ADD, fd, &event);
  }
  s.phase = Phase::kHello;
  Arm(kHelloMs);
  Send(wire::kHello, static_cast<int>(wire::kMagic), static_cast<int>(wire::kVersion));
  return true;
}

// One message from the window process; false when it broke the rules.
bool Heard(const wire::Message& m) {
  State& s = S();
  switch (m.type) {
    case wire::kHello:
      if (s.phase != Phase::kHello || m.a != static_cast<int>(wire::kMagic) ||
          m.b != static_cast<int>(wire::kVersion)) {
        return false;
      }
      s.phase = Phase::kDisplay;
      Arm(kDisplayMs);
      return true;
    case wire::kDisplay:
      if (s.phase != Phase::kDisplay || (m.a != 1 && m.a != 2)) return false;
      s.phase = Phase::kReady;
      s.driver = m.a == 1 ? "x11" : "wayland";
      Arm(s.awaited ? kShownMs : 0);
      return true;
    case wire::kProgress:
      if (s.phase == Phase::kHello) return false;
      // Slow, not stuck: the limit counts from now.
      if (s.phase == Phase::kDisplay) Arm(kDisplayMs);
      if (s.phase == Phase::kReady && s.awaited) Arm(kShownMs);
      return true;
    case wire::kKey:
      if (s.phase != Phase::kReady) return false;
      // A key typed into the window counts as typed in the terminal, whenever it was typed:
      // while the window came up, after it was closed, into an earlier round's window.
      if (m.a > 0 && m.a < 256) con::InjectKey(con::KeyEvent{m.a, m.b != 0});
      return true;
    case wire::kDeclined:
      if (s.phase != Phase::kReady) return false;
      if (m.window != s.serial) return true;
      if (s.awaited) {
        s.awaited = false;
        Arm(0);
      }
      if (s.wanted) s.declined = true;
      s.wanted = false;
      s.shown = false;
      return true;
    case wire::kShown:
    case wire::kClosed:
      if (s.phase != Phase::kReady) return false;
      if (m.window != s.serial) return true;  // about an earlier window: nothing to do
      if (s.awaited) {
        s.awaited = false;
        Arm(0);
      }
      if (!s.wanted) return true;  // closed already
      if (m.type == wire::kShown) {
        s.shown = true;
      } else {
        // Closed by the player: it stays away until the next Open.
        s.shown = false;
        s.wanted = false;
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

void Pump() {
  State& s = S();
  Listen();
  // A window declined, or one whose process went before it was closed (it could not reach its
  // display, it was lost), gives way to the picture inside the terminal.
  if (s.may_inside && !s.inside && (s.declined || (s.pid < 0 && s.lost))) GoInside();
}

namespace {

void Listen() {
  State& s = S();
  if (s.pid < 0) return;
  for (;;) {
    wire::Message message{};
    ssize_t got = recv(s.socket, &message, sizeof message, MSG_DONTWAIT | MSG_TRUNC);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) break;
    // Its end (end of file, an error), or something that is no message of ours.
    if (got != static_cast<ssize_t>(sizeof message) || !Heard(message)) {
      End();
      return;
    }
  }
  std::uint64_t expired = 0;
  if (read(s.timer, &expired, sizeof expired) > 0 &&
      (s.phase != Phase::kReady || s.awaited || s.retiring)) {
    End();  // silent too long
    return;
  }
  if (s.pidfd >= 0) {
    pollfd exited{s.pidfd, POLLIN, 0};
    if (poll(&exited, 1, 0) > 0) End();
  }
  PassText();
}

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

}  // namespace

bool Open() {
  State& s = S();
  Pump();  // what came since the last window, its end among it
  // One still handing on the last window's keys has had its time: the next window is a new
  // process's.
  if (s.retiring) End();
  s.declined = false;
  s.lost = false;
  s.inside = false;
  s.surface = nullptr;
  // Where the terminal draws pictures, they go inside it where no window can come, and where
  // nothing would tell where the window goes: a Wayland desktop other than sway.
  s.may_inside = con::DrawsPictures();
  const bool x11 = Named("DISPLAY"), wayland = Named("WAYLAND_DISPLAY");
  if (s.may_inside && (!(x11 || wayland) || (!x11 && !Named("SWAYSOCK")))) {
    s.inside = true;
    return true;
  }
  const bool may_decline = s.may_inside;
  if (s.pid < 0) {
    if (!x11 && !wayland) return false;
    if (!Start()) return false;
  }
  ++s.serial;
  s.wanted = true;
  s.shown = false;
  s.awaited = true;
  std::memset(s.picture->pixels, 0, sizeof s.picture->pixels);
  s.picture->changed.store(wire::Pack(0, 0, wire::kWidth - 1, wire::kHeight - 1));
  s.text_version = ~0ull;
  PassText();
  if (!Send(wire::kOpen, may_decline ? 1 : 0)) End();
  if (s.phase == Phase::kReady) Arm(kShownMs);
  if (s.pid < 0 && s.may_inside) s.inside = true;
  return s.pid >= 0 || s.inside;
}

void Show(const Surface& surface, const Rect& changed) {
  State& s = S();
  s.surface = &surface;
  if (s.inside) {
    if (!changed.Empty()) ShowInside();
    return;
  }
  if (!s.wanted || changed.Empty()) return;
  const int x0 = std::max(changed.x0, 0), y0 = std::max(changed.y0, 0);
  const int x1 = std::min({changed.x1, surface.Width() - 1, wire::kWidth - 1});
  const int y1 = std::min({changed.y1, surface.Height() - 1, wire::kHeight - 1});
  if (x0 > x1 || y0 > y1) return;
  for (int y = y0; y <= y1; ++y) {
    std::memcpy(s.picture->pixels + static_cast<std::size_t>(y) * wire::kWidth + x0,
                surface.Row(y) + x0, static_cast<std::size_t>(x1 - x0 + 1));
  }
  // Widened to take in this change; a wake-up only when nothing was waiting to be read, since
  // otherwise one is on its way already.
  std::uint64_t old = s.picture->changed.load();
  std::uint64_t widened;
  do {
    widened =
        old == wire::kNothing
            ? wire::Pack(x0, y0, x1, y1)
            : wire::Pack(std::min(wire::Field(old, 0), x0), std::min(wire::Field(old, 1), y0),
                         std::max(wire::Field(old, 2), x1), std::max(wire::Field(old, 3), y1));
  } while (!s.picture->changed.compare_exchange_weak(old, widened));
  if (old == wire::kNothing && !Send(wire::kPaint)) End();
}

bool Running() {
  return S().pid >= 0;
}

namespace {

// The terminal's cells as they are now, for the window process to keep the window off their
// text; only a change is passed on.
void PassText() {
  State& s = S();
  if (s.pid < 0 || s.retiring) return;
  const con::Window& screen = con::Screen();
  if (screen.Version() == s.text_version) return;
  s.text_version = screen.Version();
  const con::TerminalGrid grid = con::Terminal();
  int cols = grid.cols, rows = grid.rows;
  const int pixel_w = grid.pixel_w, pixel_h = grid.pixel_h;
  const std::vector<std::uint8_t> text = con::TextCells(screen, cols, rows);
  cols = std::clamp(cols, 0, wire::kTextCols);
  rows = std::clamp(rows, 0, wire::kTextRows);
  if (text == s.text && cols == s.text_cols && rows == s.text_rows && pixel_w == s.pixel_w &&
      pixel_h == s.pixel_h) {
    return;
  }
  s.text = text;
  s.text_cols = cols;
  s.text_rows = rows;
  s.pixel_w = pixel_w;
  s.pixel_h = pixel_h;
  wire::Text& shared = s.picture->text;
  shared.serial.fetch_add(1);  // odd: being written
  shared.cols = cols;
  shared.rows = rows;
  shared.pixel_w = pixel_w;
  shared.pixel_h = pixel_h;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const std::size_t at = static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) +
                             static_cast<std::size_t>(c);
      shared.cells[r * wire::kTextCols + c] = at < text.size() ? text[at] : 0;
    }
  }
  shared.serial.fetch_add(1);
  if (s.wanted && !Send(wire::kText)) End();
}

void ShowInside() {
  State& s = S();
  if (!s.surface || s.surface->Width() <= 0) return;
  con::PalettePicture picture;
  picture.w = s.surface->Width();
  picture.h = s.surface->Height();
  picture.pixels.resize(static_cast<std::size_t>(picture.w * picture.h));
  for (int y = 0; y < picture.h; ++y) {
    std::memcpy(picture.pixels.data() + static_cast<std::size_t>(y * picture.w), s.surface->Row(y),
                static_cast<std::size_t>(picture.w));
  }
  for (std::size_t i = 0; i < kPalette.size(); ++i)
    picture.palette[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
  con::ShowPicture(picture);
}

// The picture inside the terminal from now until the window would close.
void GoInside() {
  State& s = S();
  if (s.inside) return;
  s.inside = true;
  ShowInside();
}

}  // namespace

bool Wanted() {
  return (S().wanted && S().pid >= 0) || S().inside || (S().may_inside && S().declined);
}

bool Shown() {
  return Wanted() && S().shown;
}

std::string DriverName() {
  return S().pid >= 0 ? S().driver : "";
}

int WakeFd() {
  return S().wake;
}

// The desktop window shows the picture alone.
void Describe(const std::string&) {}

void Close() {
  State& s = S();
  if (s.inside) con::RemovePicture();
  s.inside = false;
  s.may_inside = false;
  s.surface = nullptr;
  if (s.pid < 0) return;
  // One still reaching its display, or still bringing the window up, is kept while the display
  // answers: the limits above end it once it stops. A window closed before it was shown is said
  // to be gone by the window process, which so tells it is not stuck.
  // SDL 2.26 on Wayland crashes in the next window's first configure when the compositor has the
  // client draw its decorations (libdecor, as on weston and GNOME): there each window has a window
  // process of its own, ended with it.
  // It is told to close the window and then goes by itself, handing on first the keys typed into
  // the window before the compositor gave the keyboard back to the terminal; one that does not
  // go meanwhile is ended at the next window, or when it keeps silent too long.
  if (s.driver == "wayland") {
    if (!s.wanted || !Send(wire::kClose)) {
      End();
      return;
    }
    s.retiring = true;
    s.wanted = false;
    s.shown = false;
    s.awaited = false;
    Arm(kShownMs);
    return;
  }
  if (s.wanted && !Send(wire::kClose)) {
    End();
    return;
  }
  if (!s.awaited && s.phase == Phase::kReady) Arm(0);
  s.wanted = false;
  s.shown = false;
}

void Stop() {
  End();
  ReapEnded();
}

}  // namespace graph::window
