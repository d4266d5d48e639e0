// The real terminal: shows the emulated window through ncursesw and reads keys from standard input.
#include "console/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/failure.h"
#include "console/keys.h"
#include "console/window.h"

namespace con {
namespace {

// How long a lone ESC waits for the rest of an escape sequence.
constexpr int kEscapeDelayMs = 25;
// How often waits wake up to run an idle hook that gave no descriptor to wait on.
constexpr int kIdleSliceMs = 10;
// Asks the terminal for its background colour; the answer comes in as input, whenever it comes.
constexpr char kBackgroundQuery[] = "\033]11;?\033\\";
// Colour pair of the blanks outside the window on a light terminal.
constexpr short kBlankPair = 17;

struct termios g_saved_termios;
bool g_have_termios = false;
volatile sig_atomic_t g_resized = 0;
// The resize handler writes a byte here, so a wait sleeping in poll wakes at once even when the
// signal comes just before it starts sleeping.
int g_wake_pipe[2] = {-1, -1};

// What a signal handler sends to put the terminal back: leave the alternate screen, plain colours,
// cursor shown. Built before any signal can come, since the handler may only write bytes.
char g_restore_seq[256];
std::size_t g_restore_len = 0;

void AddRestore(const char* seq) {
  if (!seq || seq == reinterpret_cast<const char*>(-1)) return;
  for (; *seq && g_restore_len < sizeof g_restore_seq; ++seq) g_restore_seq[g_restore_len++] = *seq;
}

void PrepareRestoreSequence() {
  g_restore_len = 0;
  AddRestore("\033[0m");
  AddRestore(tigetstr(const_cast<char*>("rmcup")));
  AddRestore(tigetstr(const_cast<char*>("rmkx")));
  AddRestore(tigetstr(const_cast<char*>("cnorm")));
  AddRestore("\r\n");
}

// Safe inside a signal handler: the saved modes and the prepared bytes.
void RestoreFromSignal() {
  if (g_have_termios) tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved_termios);
  ssize_t ignored = write(STDOUT_FILENO, g_restore_seq, g_restore_len);
  (void)ignored;
}

void OnTerminatingSignal(int sig) {
  RestoreFromSignal();
  _exit(128 + sig);
}

void OnCrashSignal(int sig) {
  RestoreFromSignal();
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnResize(int) {
  int saved_errno = errno;
  g_resized = 1;
  if (g_wake_pipe[1] >= 0) {
    ssize_t ignored = write(g_wake_pipe[1], "r", 1);
    (void)ignored;
  }
  errno = saved_errno;
}

void MakeWakePipe() {
  if (g_wake_pipe[0] >= 0) return;
  if (pipe2(g_wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_wake_pipe[0] = g_wake_pipe[1] = -1;
}

void DrainWakePipe() {
  char buffer[64];
  while (g_wake_pipe[0] >= 0 && read(g_wake_pipe[0], buffer, sizeof buffer) > 0) {
  }
}

// Maps the 16 console colours onto the terminal's: the console counts blue as 1 and red as 4,
// the terminal the other way round.
constexpr short kTerminalColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                      COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool HasString(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return value && value != reinterpret_cast<const char*>(-1) && *value;
}

// Whether the background query may be sent: only to terminals that take an operating-system
// command as a command, never showing it as text. Their terminfo entries name other such commands
// (XT, Ms), or the name is of a family known to read them. The Linux console and the VT100 family
// would print it.
bool MayAskBackground(const char* term) {
  std::string_view name(term);
  for (std::string_view never : {"linux", "vt", "dumb", "cons", "ansi", "sun", "wsvt", "pcansi"})
    if (name.substr(0, never.size()) == never) return false;
  if (tigetflag(const_cast<char*>("XT")) > 0 || HasString("Ms")) return true;
  for (std::string_view family :
       {"xterm", "tmux", "screen", "rxvt", "vte", "gnome", "konsole", "kitty", "foot", "alacritty",
        "st-", "wezterm", "contour", "mlterm", "iterm"})
    if (name.substr(0, family.size()) == family) return true;
  return false;
}

class TerminalBackend final : public Backend {
 public:
  TerminalBackend(SCREEN* screen, int saved_stderr, bool ask_background)
      : screen_(screen), saved_stderr_(saved_stderr), ask_background_(ask_background) {
    rows_ = LINES;
    cols_ = COLS;
    // Without an alternate screen ncurses draws on the terminal's only one, where the last
    // picture stays by itself.
    alt_screen_ = HasString("smcup");
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    // Every update goes out whole, also when keys are already typed ahead.
    typeahead(-1);
    // Enter must arrive as 13 and Ctrl-S / Ctrl-Q as keys, whatever the terminal was set to.
    struct termios t;
    if (tcgetattr(STDIN_FILENO, &t) == 0) {
      t.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON);
      tcsetattr(STDIN_FILENO, TCSANOW, &t);
    }
    def_prog_mode();
    if (has_colors()) {
      start_color();
      use_default_colors();
      colours_ = COLORS;
      // Until the terminal answers, the environment's word on its background is all there is.
      on_black_ = ColorFgBgShade(std::getenv("COLORFGBG")) == Shade::kLight;
      InitPairs();
    }
    front_.assign(static_cast<std::size_t>(rows_ * cols_), Cell{0, 255});
    PrepareRestoreSequence();
    InstallSignals();
  }

  ~TerminalBackend() override { Restore(false); }

  int Cols() const override { return cols_; }
  int Rows() const override { return rows_; }

  void Present(const Window& w) override {
    if (closed_) return;
    if (g_resized) HandleResize();
    if (w.Version() == shown_version_ && !repaint_) return;
    shown_version_ = w.Version();
    int rows = std::min(rows_, w.Rows()), cols = std::min(cols_, w.Cols());
    for (int y = 1; y <= rows; ++y) {
      for (int x = 1; x <= cols; ++x) {
        const Cell& cell = w.At(x, y);
        Cell& shown = front_[static_cast<std::size_t>((y - 1) * cols_ + (x - 1))];
        if (!repaint_ && shown == cell) continue;
        shown = cell;
        Draw(x, y, cell);
      }
    }
    repaint_ = false;
    move(w.Y() - 1, w.X() - 1);
    if (refresh() == ERR && errno == EIO) Fail(kWriteFault, "Write");
    // Asked once the first frame is out, so that it never waits for the question.
    if (ask_background_ && colours_ > 0) {
      ask_background_ = false;
      awaiting_background_ = true;
      WriteAll(kBackgroundQuery);
    }
  }

  KeyEvent NextKey() override {
    for (;;) {
      if (KeyEvent injected; TakeInjectedKey(injected)) return injected;
      if (!keys_.empty()) {
        KeyEvent key = keys_.front();
        keys_.pop_front();
        return key;
      }
      if (!pending_.empty()) {
        Decoded d = DecodeKey(pending_, true);
        if (d.consumed == 0) {
          // The escape delay runs from the moment a sequence is left unfinished, and only then.
          if (escape_deadline_ == 0) escape_deadline_ = TickMs() + kEscapeDelayMs;
          if (Await(true, escape_deadline_)) {
            ReadInput();
            continue;
          }
          d = DecodeKey(pending_, false);
        }
        escape_deadline_ = 0;
        Take(d);
        continue;
      }
      if (Await(true, 0)) ReadInput();
    }
  }

  void Sleep(int ms) override {
    std::uint64_t end = TickMs() + static_cast<std::uint64_t>(ms);
    if (ms > 0) Await(false, end);
  }

  std::uint64_t TickMs() override {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
           static_cast<std::uint64_t>(ts.tv_nsec / 1000000);
  }

  void Restore(bool keep_screen) override {
    if (closed_) return;
    closed_ = true;
    attrset(A_NORMAL);
    refresh();
    endwin();
    delscreen(screen_);
    if (g_have_termios) tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved_termios);
    // ncurses works on the terminal's alternate screen, which goes away with it; the picture
    // that must stay is written again on the normal screen. A terminal without one still shows it.
    if (keep_screen && alt_screen_) Replay(Screen());
    fflush(stdout);
    if (saved_stderr_ >= 0) {
      dup2(saved_stderr_, STDERR_FILENO);
      close(saved_stderr_);
      saved_stderr_ = -1;
    }
  }

 private:
  void InstallSignals() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = OnTerminatingSignal;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &sa, nullptr);
    sa.sa_handler = OnCrashSignal;
    sa.sa_flags = SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &sa, nullptr);
    sa.sa_handler = OnResize;
    sa.sa_flags = 0;
    MakeWakePipe();
    sigaction(SIGWINCH, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
  }

  // The window's rows down to the last one in use, as UTF-8 glyphs with their colours.
  void Replay(const Window& w) {
    int last = w.Rows();
    while (last > 0 && w.Row(last).empty()) --last;
    std::string out;
    int shown = -1;
    // On a light terminal the whole picture is on black, its empty rows too.
    bool on_black = on_black_ && colours_ > 0;
    if (on_black) out += "\033[40m";
    for (int y = 1; y <= last; ++y) {
      std::string row = w.Row(y);
      for (int x = 1; x <= static_cast<int>(row.size()); ++x) {
        const Cell& cell = w.At(x, y);
        if (colours_ > 0 && cell.colour != shown) {
          shown = cell.colour;
          int base = 30 + kTerminalColour[shown & 7];
          if (shown >= 8) base += colours_ >= 16 ? 60 : 0;
          out += "\033[" + std::string(shown >= 8 && colours_ < 16 ? "1;" : "0;") +
                 std::to_string(base) + (on_black ? ";40m" : "m");
        }
        out += Cp437ToUtf8(cell.ch);
      }
      if (on_black) out += std::string(static_cast<std::size_t>(w.Cols()) - row.size(), ' ');
      // Plain colours again before the last line end, so that no line the terminal scrolls in
      // takes the black.
      if (y == last && (shown >= 0 || on_black)) out += "\033[0m";
      out += "\r\n";
    }
    fputs(out.c_str(), stdout);
  }

  void Draw(int x, int y, const Cell& cell) {
    wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), 0};
    attr_t attrs = A_NORMAL;
    short pair = 0;
    if (colours_ > 0) pair = static_cast<short>((cell.colour & 15) + 1);
    if (cell.colour >= 8 && colours_ < 16) attrs |= A_BOLD;
    cchar_t cc;
    setcchar(&cc, glyph, attrs, pair, nullptr);
    // The last cell of the screen cannot take a character through the normal path without
    // scrolling on some terminals; ncurses handles it with insertion when asked this way.
    mvadd_wch(y - 1, x - 1, &cc);
  }

  // Sleeps in the kernel until standard input has a byte (when `keys`), a resize, the idle hook's
  // descriptor wakes it, or the clock reaches `deadline` (0: no deadline). The idle hook runs
  // before each sleep; a hook without a descriptor is run every few milliseconds instead. Returns
  // true when standard input is readable. While the background answer is awaited, a wait without
  // keys reads the input too, so that the answer acts at once; the keys in it wait their turn.
  bool Await(bool keys, std::uint64_t deadline) {
    for (;;) {
      RunIdleHook();
      if (keys && HasInjectedKey()) return false;
      if (g_resized) HandleResize();
      int timeout = -1;
      if (deadline != 0) {
        std::uint64_t now = TickMs();
        if (now >= deadline) return false;
        timeout = static_cast<int>(std::min<std::uint64_t>(deadline - now, 1u << 30));
      }
      int hook_fd = IdleWakeFd();
      if (HasIdleHook() && hook_fd < 0)
        timeout = timeout < 0 ? kIdleSliceMs : std::min(timeout, kIdleSliceMs);
      bool input = keys || (awaiting_background_ && !input_ended_);
      struct pollfd fds[3];
      nfds_t count = 0;
      if (input) fds[count++] = {STDIN_FILENO, POLLIN, 0};
      if (g_wake_pipe[0] >= 0) fds[count++] = {g_wake_pipe[0], POLLIN, 0};
      if (hook_fd >= 0) fds[count++] = {hook_fd, POLLIN, 0};
      int ready = poll(fds, count, timeout);
      if (ready < 0) {
        if (errno == EINTR) continue;
        Fail(kReadFault, "ReadKey");
      }
      DrainWakePipe();
      if (!input || ready <= 0 || fds[0].revents == 0) continue;
      if (keys) return true;
      // The end of the input is a failure for the next key read, not for this wait.
      if (!ReadInput(false)) {
        input_ended_ = true;
        continue;
      }
      for (Decoded d; !pending_.empty() && (d = DecodeKey(pending_, true)).consumed > 0;) Take(d);
    }
  }

  // Reads what standard input has (it is readable) onto the pending bytes. Returns false, or
  // with `fail` ends the program, when the input has ended.
  bool ReadInput(bool fail = true) {
    char buffer[256];
    ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    // The input has ended (end of file, or the terminal went away): nothing more can come.
    if (got <= 0) {
      if (fail) Fail(kReadFault, "ReadKey");
      return false;
    }
    pending_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  // Takes a decided sequence off the pending bytes: its keys queue up, a background answer acts.
  void Take(const Decoded& d) {
    pending_.erase(0, d.consumed);
    keys_.insert(keys_.end(), d.keys.begin(), d.keys.end());
    if (d.background.empty()) return;
    awaiting_background_ = false;
    Shade shade = ColourShade(d.background);
    if (shade != Shade::kUnknown) SetOnBlack(shade == Shade::kLight);
  }

  // The games' colours are made for black: on a light terminal every cell is drawn on black.
  void SetOnBlack(bool on_black) {
    if (on_black == on_black_ || colours_ == 0) return;
    on_black_ = on_black;
    InitPairs();
    erase();
    clearok(curscr, TRUE);
    repaint_ = true;
    Present(Screen());
  }

  void InitPairs() {
    short background = on_black_ ? COLOR_BLACK : -1;
    for (int c = 0; c < 16; ++c) {
      short fg = kTerminalColour[c & 7];
      if (c >= 8 && colours_ >= 16) fg = static_cast<short>(fg + 8);
      init_pair(static_cast<short>(c + 1), fg, background);
    }
    // The blanks around the window: black too when light, else the terminal's own as always.
    init_pair(kBlankPair, COLOR_WHITE, COLOR_BLACK);
    bkgdset(on_black_ ? ' ' | COLOR_PAIR(kBlankPair) : ' ');
  }

  void WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t wrote = write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
  }

  void HandleResize() {
    g_resized = 0;
    struct winsize ws;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
      resizeterm(ws.ws_row, ws.ws_col);
    clearok(curscr, TRUE);
    repaint_ = true;
    const Window& w = Screen();
    Present(w);
  }

  SCREEN* screen_;
  int saved_stderr_;
  int rows_ = 25, cols_ = 80;
  int colours_ = 0;
  bool alt_screen_ = true;
  bool ask_background_ = false;       // the query is still to be sent
  bool awaiting_background_ = false;  // sent, and no answer yet
  bool on_black_ = false;
  bool input_ended_ = false;
  bool closed_ = false;
  bool repaint_ = true;
  std::uint64_t shown_version_ = ~0ull;
  std::vector<Cell> front_;
  std::string pending_;
  std::uint64_t escape_deadline_ = 0;  // 0: no unfinished sequence is pending
  std::deque<KeyEvent> keys_;
};

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

std::unique_ptr<Backend> OpenTerminal(std::string& why) {
  if (!isatty(STDIN_FILENO)) {
    why = "lumano: standard input is not a terminal";
    return nullptr;
  }
  // The screen must reach a player, not a file or a pipe.
  if (!isatty(STDOUT_FILENO)) {
    why = "lumano: standard output is not a terminal";
    return nullptr;
  }
  // The glyphs go out as UTF-8 whatever the locale says.
  std::setlocale(LC_ALL, "");
  if (!LocaleIsUtf8()) std::setlocale(LC_CTYPE, "C.UTF-8");
  const char* term = std::getenv("TERM");
  int err = 0;
  if (!term || !*term || setupterm(term, STDOUT_FILENO, &err) != OK) {
    why = std::string("lumano: unknown terminal type '") + (term ? term : "") + "'";
    return nullptr;
  }
  const char* cup = tigetstr(const_cast<char*>("cup"));
  bool can_place = cup && cup != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  cur_term = nullptr;
  if (!can_place) {
    why = std::string("lumano: terminal type '") + term + "' cannot place the cursor";
    return nullptr;
  }
  if (tcgetattr(STDIN_FILENO, &g_saved_termios) == 0) g_have_termios = true;
  SCREEN* screen = newterm(term, stdout, stdin);
  if (!screen) {
    why = std::string("lumano: cannot use terminal type '") + term + "'";
    return nullptr;
  }
  set_term(screen);
  // Library messages on standard error must not land on the game's screen.
  int saved_stderr = -1;
  if (isatty(STDERR_FILENO)) {
    saved_stderr = dup(STDERR_FILENO);
    int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd >= 0) {
      dup2(null_fd, STDERR_FILENO);
      close(null_fd);
    }
  }
  return std::make_unique<TerminalBackend>(screen, saved_stderr, MayAskBackground(term));
}

}  // namespace con
