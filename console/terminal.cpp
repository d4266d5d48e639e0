// The real terminal: the shared core's frames written to standard output, its keys read from
// standard input, its waits slept in the kernel.
#include "console/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/backend_core.h"
#include "console/background.h"
#include "console/console.h"
#include "console/failure.h"
#include "console/presenter.h"
#include "console/signals.h"
#include "console/waits.h"
#include "console/window.h"

namespace con {
namespace {

// How long a lone ESC waits for the rest of an escape sequence.
constexpr int kEscapeDelayMs = 25;
// Mouse reports instead of the arrow keys some terminals make of the wheel on the alternate
// screen: the reports are dropped by the key decoder, so the wheel never plays.
constexpr char kMouseOn[] = "\033[?1000h\033[?1006h";
constexpr char kMouseOff[] = "\033[?1006l\033[?1000l";
// The games' screens are 80 x 25.
constexpr int kRows = 25, kCols = 80;

bool StartsWith(std::string_view name, std::string_view prefix) {
  return name.substr(0, prefix.size()) == prefix;
}

// Whether the terminal may be asked to grow to 25 rows (xterm's window operation): terminal
// emulators of the xterm family, never a multiplexer (which would pass it on to the terminal
// around it, or not) nor the Linux console.
bool MayAskSize(std::string_view term) {
  if (std::getenv("TMUX") || std::getenv("STY")) return false;
  for (std::string_view family : {"xterm", "vte", "gnome", "konsole", "rxvt", "st-", "foot"})
    if (StartsWith(term, family)) return true;
  return false;
}

// Kitty's graphics question is an application command, which a terminal that does not read them
// (GNU screen, older emulators) shows as text: it is asked only where the terminal gives a hint
// of the protocol, and its answer alone decides.
bool MayAskKitty() {
  const char* term = std::getenv("TERM");
  const char* program = std::getenv("TERM_PROGRAM");
  const std::string_view name = term ? term : "", by = program ? program : "";
  if (std::getenv("STY") || std::getenv("TMUX")) return false;
  return std::getenv("KITTY_WINDOW_ID") || name.find("kitty") != std::string_view::npos ||
         name.find("ghostty") != std::string_view::npos || by == "WezTerm" || by == "ghostty";
}

std::string SizeRequest(int rows, int cols) {
  return "\033[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t";
}

bool TerminalSize(int& rows, int& cols) {
  struct winsize ws;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

class TerminalBackend final : public BackendCore {
 public:
  TerminalBackend(Presenter presenter, int saved_stderr, bool ask_background, bool ask_size,
                  bool ask_pictures)
      : BackendCore(std::move(presenter), kEscapeDelayMs, ask_background),
        saved_stderr_(saved_stderr) {
    // Whether it draws pictures is asked, never guessed from its name: the answers come with
    // the keys, whenever they come, and a terminal that gives none draws none.
    if (ask_pictures) AskPictures(MayAskKitty());
    const TermCaps& caps = presenter_.Caps();
    // Without an alternate screen the picture is drawn on the terminal's only one, where the
    // last one stays by itself. GNU screen has one only where its configuration says so
    // (`altscreen on`), and otherwise ignores the switch, so that the picture left at the end would
    // be written a second time below itself: there the only screen is used.
    alt_screen_ = !caps.smcup.empty() && !std::getenv("STY");
    enter_ = (alt_screen_ ? caps.smcup : "") + caps.enacs;
    if (!caps.kmous.empty()) enter_ += kMouseOn;
    // Until the terminal answers, the environment's word on its background is all there is; a
    // background not known to be dark may be light (tmux or screen in a light terminal, which do
    // not answer), so everything is drawn on black, which reads on any.
    if (caps.colours > 0)
      presenter_.SetOnBlack(ColorFgBgShade(std::getenv("COLORFGBG")) != Shade::kDark);
    leave_ = caps.sgr0 + caps.rmacs;
    if (!caps.kmous.empty()) leave_ += kMouseOff;
    leave_ += caps.cnorm + (alt_screen_ ? caps.rmcup : "");
    // A terminal with fewer rows than the games use is asked for them, and given its size back.
    if (ask_size && presenter_.Rows() < kRows) {
      enter_ += SizeRequest(kRows, presenter_.Cols());
      leave_ += SizeRequest(presenter_.Rows(), presenter_.Cols());
    }
    Before(enter_);
    SetRestoreBytes(leave_ + "\r\n");
    InstallSignals();
  }

  ~TerminalBackend() override { Restore(false); }

  std::uint64_t TickMs() override { return NowMs(); }

  void Restore(bool keep_screen) override {
    if (!Close()) return;
    std::string out = leave_;
    if (keep_screen && alt_screen_) {
      // The picture that must stay is written again on the normal screen.
      presenter_.Replay(Screen(), out);
    } else if (!alt_screen_) {
      // On the only screen the picture stays; the shell goes on below it.
      BelowPicture(out);
    }
    WriteAll(out);
    SavedModes();
    if (saved_stderr_ >= 0) {
      dup2(saved_stderr_, STDERR_FILENO);
      close(saved_stderr_);
      saved_stderr_ = -1;
    }
  }

 private:
  void Send(std::string_view bytes) override {
    if (!WriteAll(bytes) && errno == EIO) Fail(kWriteFault, "Write");
  }

  Woke Doze(bool input, std::uint64_t deadline) override { return SleepUntil(input, deadline); }

  bool CellPixels(int& w, int& h) override {
    struct winsize ws {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0 ||
        ws.ws_xpixel < ws.ws_col || ws.ws_ypixel < ws.ws_row) {
      return false;
    }
    w = ws.ws_xpixel / ws.ws_col;
    h = ws.ws_ypixel / ws.ws_row;
    return true;
  }

  bool Waiting() override {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    return poll(&in, 1, 0) > 0 && (in.revents & (POLLIN | POLLHUP | POLLERR));
  }

  int Read(char* buffer, int capacity) override {
    ssize_t got = read(STDIN_FILENO, buffer, static_cast<std::size_t>(capacity));
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    // The input has ended (end of file, or the terminal went away): nothing more can come.
    if (got <= 0) return -1;
    return static_cast<int>(got);
  }

  // Too small a terminal for the games' screens: fewer than 80 columns, or fewer than 24 rows (on
  // 24 the top 24 rows of 25 show, which every screen of the games fits). The core waits for it
  // to fit before a key is read.
  bool Fits() override { return presenter_.Cols() >= kCols && presenter_.Rows() >= kRows - 1; }

  // A terminal too small for the games gets a word on it instead of the picture, once for each
  // size; the picture is drawn whole once it fits.
  bool Compose(const Window& w, std::string& out) override {
    if (Fits()) {
      notice_cols_ = notice_rows_ = 0;
      return BackendCore::Compose(w, out);
    }
    if (notice_cols_ == presenter_.Cols() && notice_rows_ == presenter_.Rows()) return false;
    Notice(out);
    return true;
  }

  // Says on the terminal how big it is and how big it must be, on a cleared screen in the
  // terminal's own colours, each line within its width.
  void Notice(std::string& out) {
    const TermCaps& caps = presenter_.Caps();
    const int cols = presenter_.Cols(), rows = presenter_.Rows();
    notice_cols_ = cols;
    notice_rows_ = rows;
    presenter_.Forget();
    presenter_.ForgetCursor();
    const std::string text = "Terminal je velik " + std::to_string(cols) + " x " +
                             std::to_string(rows) + ", a igra treba " + std::to_string(kCols) +
                             " x " + std::to_string(kRows) +
                             ". Povecajte ga; igra se nastavlja cim bude dovoljno velik.";
    out += caps.sgr0 + caps.rmacs + caps.cnorm;
    out += caps.clear.empty() ? Param(caps.cup, 0, 0) : caps.clear;
    // Greedy lines of whole words, one column short of the width so that nothing wraps.
    const std::size_t width = static_cast<std::size_t>(std::max(cols - 1, 1));
    std::string line;
    int y = 0;
    auto flush = [&] {
      if (y < rows) out += Param(caps.cup, y, 0) + line;
      ++y;
      line.clear();
    };
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find(' ', at);
      if (end == std::string::npos) end = text.size();
      std::string word = text.substr(at, end - at);
      at = end + 1;
      while (word.size() > width) {
        if (!line.empty()) flush();
        line = word.substr(0, width);
        word.erase(0, width);
        flush();
      }
      if (!line.empty() && line.size() + 1 + word.size() > width) flush();
      line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) flush();
  }

  void Attend() override {
    if (TakeContinued()) {
      // Back from a stop: the shell had the terminal, in its own modes, on its own screen.
      GameModes();
      Before(enter_);
      presenter_.Forget();
      presenter_.ForgetCursor();
      TakeResized();
      Resized();
    } else if (TakeResized()) {
      Resized();
    }
  }

  void Resized() {
    int rows = presenter_.Rows(), cols = presenter_.Cols();
    TerminalSize(rows, cols);
    presenter_.Resize(rows, cols);
    Repaint();
  }

  static bool WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t wrote = write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
  }

  int saved_stderr_;
  bool alt_screen_ = true;
  int notice_cols_ = 0, notice_rows_ = 0;  // the size the too-small notice was shown for
  std::string enter_, leave_;              // what sets the terminal up for the game, and back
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
  // Only the character set is the environment's: it decides how the glyphs are written.
  std::setlocale(LC_CTYPE, "");
  bool utf8 = LocaleIsUtf8();
  const char* term = std::getenv("TERM");
  TermCaps caps;
  if (!LoadCaps(term, caps)) {
    why = std::string("lumano: unknown terminal type '") + (term ? term : "") + "'";
    return nullptr;
  }
  if (caps.cup.empty()) {
    why = std::string("lumano: terminal type '") + term + "' cannot place the cursor";
    return nullptr;
  }
  int rows = kRows, cols = kCols;
  if (!TerminalSize(rows, cols)) {
    if (caps.entry_rows > 0) rows = caps.entry_rows;
    if (caps.entry_cols > 0) cols = caps.entry_cols;
  }
  TakeTerminalModes();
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
  // The terminals that take an operating-system command as a command take the questions about
  // pictures too; others (the Linux console) might show them as text.
  bool ask_background = MayAskBackground(term, caps.names_commands);
  GlyphSet glyphs = MakeGlyphs(caps, utf8);
  return std::make_unique<TerminalBackend>(Presenter(std::move(caps), glyphs, rows, cols),
                                           saved_stderr, ask_background, MayAskSize(term),
                                           ask_background);
}

}  // namespace con
