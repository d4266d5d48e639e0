// The real terminal: shows the emulated window through the presenter and reads keys from
// standard input.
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
#include <deque>
#include <string_view>

#include "console/background.h"
#include "console/console.h"
#include "console/failure.h"
#include "console/keystream.h"
#include "console/presenter.h"
#include "console/signals.h"
#include "console/waits.h"
#include "console/window.h"

namespace con {
namespace {

// How long a lone ESC waits for the rest of an escape sequence.
constexpr int kEscapeDelayMs = 25;
// Asks the terminal for its background colour; the answer comes in as input, whenever it comes.
constexpr char kBackgroundQuery[] = "\033]11;?\033\\";
// Mouse reports instead of the arrow keys some terminals make of the wheel on the alternate
// screen: the reports are dropped by the key decoder, so the wheel never plays.
constexpr char kMouseOn[] = "\033[?1000h\033[?1006h";
constexpr char kMouseOff[] = "\033[?1006l\033[?1000l";
// The games' screens are 80 x 25.
constexpr int kRows = 25, kCols = 80;
// Keys held for the game at the most: far beyond typing speed, so only a paste or a flood meets
// it, and its excess is dropped rather than held (and replayed for minutes) without bound.
constexpr std::size_t kMaxPendingKeys = 4096;
// Reads of what waits on standard input between two keys, at the most (256 bytes each).
constexpr int kMaxWaitingReads = 64;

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

class TerminalBackend final : public Backend {
 public:
  TerminalBackend(Presenter presenter, int saved_stderr, bool ask_background, bool ask_size)
      : presenter_(std::move(presenter)),
        saved_stderr_(saved_stderr),
        ask_background_(ask_background) {
    const TermCaps& caps = presenter_.Caps();
    rows_ = std::max(presenter_.Rows(), kRows);
    cols_ = std::max(presenter_.Cols(), kCols);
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
    first_ = enter_;
    SetRestoreBytes(leave_ + "\r\n");
    InstallSignals();
  }

  ~TerminalBackend() override { Restore(false); }

  int Cols() const override { return cols_; }
  int Rows() const override { return rows_; }

  void Present(const Window& w) override {
    if (closed_) return;
    HandleSignals();
    if (w.Version() == shown_version_ && !repaint_) return;
    shown_version_ = w.Version();
    repaint_ = false;
    // The whole frame goes out in one write, with whatever must come before it. A terminal too
    // small for the games gets a word on it instead, once for each size.
    if (TooSmall() && notice_cols_ == presenter_.Cols() && notice_rows_ == presenter_.Rows()) {
      return;
    }
    std::string out = std::move(first_);
    first_.clear();
    if (TooSmall()) {
      Notice(out);
    } else {
      notice_cols_ = notice_rows_ = 0;
      presenter_.Frame(w, out);
    }
    // Asked once the first frame is out, so that it never waits for the question.
    if (ask_background_ && presenter_.Caps().colours > 0) {
      ask_background_ = false;
      awaiting_background_ = true;
      out += kBackgroundQuery;
    }
    if (!WriteAll(out) && errno == EIO) Fail(kWriteFault, "Write");
  }

  KeyEvent NextKey() override {
    WaitToFit();
    for (;;) {
      if (!keys_.empty()) {
        TakeWaiting();
        KeyEvent key = keys_.front();
        keys_.pop_front();
        return key;
      }
      if (stream_.Undecided()) {
        // The escape delay runs from the moment a sequence is left unfinished, and only then.
        if (escape_deadline_ == 0) escape_deadline_ = NowMs() + kEscapeDelayMs;
        if (Await(true, escape_deadline_)) {
          ReadInput();
          Decode(true);
          continue;
        }
        if (!keys_.empty()) continue;
        Decode(false);
        continue;
      }
      if (Await(true, 0)) {
        ReadInput();
        Decode(true);
      }
    }
  }

  void PushKey(KeyEvent key) override { Queue(key); }

  void Sleep(int ms) override {
    std::uint64_t end = NowMs() + static_cast<std::uint64_t>(ms);
    if (ms > 0) Await(false, end);
  }

  std::uint64_t TickMs() override { return NowMs(); }

  void Restore(bool keep_screen) override {
    if (closed_) return;
    closed_ = true;
    std::string out = leave_;
    const Window& w = Screen();
    if (keep_screen && alt_screen_) {
      // The picture that must stay is written again on the normal screen.
      presenter_.Replay(w, out);
    } else if (!alt_screen_) {
      // On the only screen the picture stays; the shell goes on below it.
      int last = w.Rows();
      while (last > 0 && w.Row(last).empty()) --last;
      if (last < presenter_.Rows())
        out += Param(presenter_.Caps().cup, last, 0);
      else
        out += Param(presenter_.Caps().cup, presenter_.Rows() - 1, 0) + "\r\n";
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
  // Sleeps until standard input has a byte (when `keys`), or the clock reaches `deadline` (0:
  // no deadline), running the idle hook before each sleep and acting on the signals noted.
  // Returns true when standard input is readable; false at the deadline, or when the idle hook
  // queued a key. While the background answer is awaited, a wait without keys reads the input
  // too, so that the answer acts at once; the keys in it wait their turn.
  bool Await(bool keys, std::uint64_t deadline) {
    for (;;) {
      RunIdleHook();
      if (keys && !keys_.empty()) return false;
      HandleSignals();
      bool input = keys || (awaiting_background_ && !input_ended_);
      Woke woke = SleepUntil(input, deadline);
      if (woke == Woke::kDeadline) return false;
      if (woke != Woke::kInput) continue;
      if (keys) return true;
      // The end of the input is a failure for the next key read, not for this wait.
      if (!ReadInput(false)) {
        input_ended_ = true;
        continue;
      }
      Decode(true);
    }
  }

  // Whether the terminal is too small for the games' screens: fewer than 80 columns, or fewer
  // than 24 rows (on 24 the top 24 rows of 25 show, which every screen of the games fits).
  bool TooSmall() const { return presenter_.Cols() < kCols || presenter_.Rows() < kRows - 1; }

  // Says on the terminal how big it is and how big it must be, on a cleared screen in the
  // terminal's own colours, each line within its width. The picture is drawn whole once it fits.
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

  // While the terminal is too small the game waits (the keys typed meanwhile wait in the
  // terminal), and goes on with the same screen once it is resized to fit.
  void WaitToFit() {
    while (TooSmall() && !closed_) {
      RunIdleHook();
      HandleSignals();
      if (!TooSmall()) break;
      const bool input = awaiting_background_ && !input_ended_;
      if (SleepUntil(input, 0) == Woke::kInput) {
        if (ReadInput(false))
          Decode(true);
        else
          input_ended_ = true;
      }
    }
  }

  // Reads what standard input holds now, without waiting, while keys are still queued: a paste
  // or a flood is taken in as fast as it comes and its keys past the cap are dropped, rather than
  // left in the terminal to be played one by one for minutes. The input's end is left for the
  // read that finds the queue empty.
  void TakeWaiting() {
    for (int reads = 0; reads < kMaxWaitingReads && !input_ended_; ++reads) {
      pollfd in{STDIN_FILENO, POLLIN, 0};
      if (poll(&in, 1, 0) <= 0 || !(in.revents & (POLLIN | POLLHUP | POLLERR))) return;
      if (!ReadInput(false)) {
        input_ended_ = true;
        return;
      }
      Decode(true);
    }
  }

  // Reads what standard input has (it is readable) onto the key stream. Returns false, or with
  // `fail` ends the program, when the input has ended.
  bool ReadInput(bool fail = true) {
    char buffer[256];
    ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    // The input has ended (end of file, or the terminal went away): nothing more can come.
    if (got <= 0) {
      if (fail) Fail(kReadFault, "ReadKey");
      return false;
    }
    stream_.Add(std::string_view(buffer, static_cast<std::size_t>(got)));
    return true;
  }

  // Takes the decided sequences off the stream: their keys queue up, a background answer acts.
  void Decode(bool more_may_follow) {
    Heard heard;
    stream_.Decode(more_may_follow, heard);
    if (!stream_.Undecided()) escape_deadline_ = 0;
    for (KeyEvent key : heard.keys) Queue(key);
    for (const std::string& colour : heard.backgrounds) {
      awaiting_background_ = false;
      Shade shade = ColourShade(colour);
      if (shade != Shade::kUnknown) SetOnBlack(shade == Shade::kLight);
    }
  }

  // The oldest key goes when the queue is full: a key typed after a flood still counts.
  void Queue(KeyEvent key) {
    if (keys_.size() >= kMaxPendingKeys) keys_.pop_front();
    keys_.push_back(key);
  }

  // The games' colours are made for black: on a light terminal every cell is drawn on black.
  void SetOnBlack(bool on_black) {
    if (on_black == presenter_.OnBlack() || presenter_.Caps().colours == 0) return;
    presenter_.SetOnBlack(on_black);
    repaint_ = true;
    Present(Screen());
  }

  void HandleSignals() {
    if (TakeContinued()) {
      // Back from a stop: the shell had the terminal, in its own modes, on its own screen.
      GameModes();
      first_ = enter_;
      presenter_.Forget();
      presenter_.ForgetCursor();
      repaint_ = true;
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
    repaint_ = true;
    Present(Screen());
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

  Presenter presenter_;
  int saved_stderr_;
  int rows_ = kRows, cols_ = kCols;
  bool alt_screen_ = true;
  bool ask_background_ = false;       // the query is still to be sent
  bool awaiting_background_ = false;  // sent, and no answer yet
  bool input_ended_ = false;
  bool closed_ = false;
  bool repaint_ = true;
  int notice_cols_ = 0, notice_rows_ = 0;  // the size the too-small notice was shown for
  std::string enter_, leave_;              // what sets the terminal up for the game, and back
  std::string first_;                      // what goes before the next frame
  std::uint64_t shown_version_ = ~0ull;
  KeyStream stream_;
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
  bool ask_background = MayAskBackground(term, caps.names_commands);
  GlyphSet glyphs = MakeGlyphs(caps, utf8);
  return std::make_unique<TerminalBackend>(Presenter(std::move(caps), glyphs, rows, cols),
                                           saved_stderr, ask_background, MayAskSize(term));
}

}  // namespace con
