// The web edition's console: shows the window in the page's terminal and takes the bytes typed into
// it. Every wait yields to the browser until a key or a timer wakes the program.
#include "web/web_backend.h"

#include <emscripten.h>

#include <deque>
#include <string>
#include <string_view>

#include "console/background.h"
#include "console/console.h"
#include "console/keystream.h"
#include "console/presenter.h"

// The page's side (page.js): it writes bytes to the terminal and hands over what was typed.
// clang-format off
EM_JS(void, lumano_write, (const char* bytes, int length), {
  Module.lumanoWrite(HEAPU8.slice(bytes, bytes + length));
});
// Waits for typed bytes (at most `timeout_ms`, forever when negative); copies up to `capacity` of
// them and returns how many, 0 when the time ran out. Nothing runs while it waits.
EM_ASYNC_JS(int, lumano_wait_input, (char* buffer, int capacity, int timeout_ms), {
  const bytes = await Module.lumanoTakeInput(capacity, timeout_ms);
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});
// Whether typed bytes are waiting that the last wait did not hand over.
EM_JS(int, lumano_input_queued, (), { return Module.lumanoInputQueued() ? 1 : 0; });
EM_ASYNC_JS(void, lumano_sleep, (int ms), {
  await new Promise((resolve) => setTimeout(resolve, ms));
});
// Milliseconds on a clock that never goes back, counted from the epoch so that every page load
// seeds the random numbers differently (the time since the navigation would give a few values).
EM_JS(double, lumano_clock_ms, (), { return performance.timeOrigin + performance.now(); });
// clang-format on

namespace web {
namespace {

constexpr int kCols = 80;
constexpr int kRows = 25;
// The page's terminal, xterm.js, is xterm-compatible; its entry is built in (web/terminfo.cpp).
constexpr char kTerminal[] = "xterm-256color";
// Asks the terminal for its background colour; the answer comes in with the typed bytes.
constexpr char kBackgroundQuery[] = "\033]11;?\033\\";

con::Presenter MakePresenter() {
  con::TermCaps caps;
  con::LoadCaps(kTerminal, caps);
  con::GlyphSet glyphs = con::MakeGlyphs(caps, /*utf8=*/true);
  return con::Presenter(std::move(caps), glyphs, kRows, kCols);
}

class WebBackend final : public con::Backend {
 public:
  WebBackend() : presenter_(MakePresenter()) {
    // The page's terminal is the program's alone and keeps no lines that scroll away: the game
    // draws on its only screen, where the last picture stays after the end by itself.
    first_ = presenter_.Caps().enacs;
  }

  int Cols() const override { return kCols; }
  int Rows() const override { return kRows; }

  void Present(const con::Window& w) override {
    if (closed_) return;
    if (w.Version() == shown_version_ && !repaint_) return;
    shown_version_ = w.Version();
    repaint_ = false;
    std::string out = std::move(first_);
    first_.clear();
    presenter_.Frame(w, out);
    // Asked once the first frame is out, so that it never waits for the question.
    if (!asked_background_) {
      asked_background_ = true;
      out += kBackgroundQuery;
    }
    Send(out);
  }

  con::KeyEvent NextKey() override {
    for (;;) {
      if (!keys_.empty()) {
        con::KeyEvent key = keys_.front();
        keys_.pop_front();
        return key;
      }
      // The page hands over what one key or one paste typed at once, so a sequence still
      // unfinished when nothing more is queued is decided now (a lone ESC is the Esc key).
      if (stream_.Undecided()) {
        Decode(lumano_input_queued() != 0);
        if (!keys_.empty() || !stream_.Undecided()) continue;
      }
      Receive();
    }
  }

  void Sleep(int ms) override {
    if (ms > 0) lumano_sleep(ms);
  }

  std::uint64_t TickMs() override { return static_cast<std::uint64_t>(lumano_clock_ms()); }

  void Restore(bool keep_screen) override {
    if (closed_) return;
    closed_ = true;
    const con::TermCaps& caps = presenter_.Caps();
    std::string out = caps.sgr0 + caps.rmacs + caps.cnorm;
    if (keep_screen) {
      // The picture stays; what the page writes next goes below it.
      const con::Window& w = con::Screen();
      int last = w.Rows();
      while (last > 0 && w.Row(last).empty()) --last;
      if (last < kRows)
        out += con::Param(caps.cup, last, 0);
      else
        out += con::Param(caps.cup, kRows - 1, 0) + "\r\n";
    } else {
      out += caps.clear;
    }
    Send(out);
  }

 private:
  static void Send(const std::string& bytes) {
    if (!bytes.empty()) lumano_write(bytes.data(), static_cast<int>(bytes.size()));
  }

  void Receive() {
    char buffer[256];
    int got = lumano_wait_input(buffer, sizeof buffer, -1);
    stream_.Add(std::string_view(buffer, static_cast<std::size_t>(got)));
    Decode(true);
  }

  // Takes the decided sequences off the stream: their keys queue up; the terminal's answer about
  // its background tells the presenter how to draw.
  void Decode(bool more_may_follow) {
    con::Heard heard;
    stream_.Decode(more_may_follow, heard);
    keys_.insert(keys_.end(), heard.keys.begin(), heard.keys.end());
    for (const std::string& colour : heard.backgrounds) {
      con::Shade shade = con::ColourShade(colour);
      if (shade == con::Shade::kUnknown) continue;
      bool on_black = shade == con::Shade::kLight;
      if (on_black == presenter_.OnBlack()) continue;
      presenter_.SetOnBlack(on_black);
      repaint_ = true;
      Present(con::Screen());
    }
  }

  con::Presenter presenter_;
  bool closed_ = false;
  bool repaint_ = true;
  bool asked_background_ = false;
  std::string first_;  // what goes before the next frame
  std::uint64_t shown_version_ = ~0ull;
  con::KeyStream stream_;
  std::deque<con::KeyEvent> keys_;
};

}  // namespace

std::unique_ptr<con::Backend> OpenPage() {
  return std::make_unique<WebBackend>();
}

}  // namespace web
