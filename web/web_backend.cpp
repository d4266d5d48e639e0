// The web edition's console: shows the window in the page's terminal and takes the bytes typed into
// it. Every wait yields to the browser until a key or a timer wakes the program.
#include "web/web_backend.h"

#include <emscripten.h>

#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "web/xterm_presenter.h"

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

class WebBackend final : public con::Backend {
 public:
  int Cols() const override { return kCols; }
  int Rows() const override { return kRows; }

  void Present(const con::Window& window) override {
    if (closed_) return;
    Send(presenter_.Frame(window));
  }

  con::KeyEvent NextKey() override {
    for (;;) {
      if (!keys_.empty()) {
        con::KeyEvent key = keys_.front();
        keys_.pop_front();
        return key;
      }
      if (!pending_.empty()) {
        con::Decoded d = con::DecodeKey(pending_, true);
        // The page hands over what one key or one paste typed at once, so a sequence still
        // unfinished when nothing more is queued is decided now (a lone ESC is the Esc key).
        if (d.consumed == 0 && !lumano_input_queued()) d = con::DecodeKey(pending_, false);
        if (d.consumed > 0) {
          Take(d);
          continue;
        }
      }
      Receive(-1);
    }
  }

  void Sleep(int ms) override {
    if (ms > 0) lumano_sleep(ms);
  }

  std::uint64_t TickMs() override { return static_cast<std::uint64_t>(lumano_clock_ms()); }

  void Restore(bool keep_screen) override {
    if (closed_) return;
    closed_ = true;
    Send(presenter_.Leave(con::Screen(), keep_screen));
  }

 private:
  void Send(const std::string& bytes) {
    if (!bytes.empty()) lumano_write(bytes.data(), static_cast<int>(bytes.size()));
  }

  void Receive(int timeout_ms) {
    char buffer[256];
    int got = lumano_wait_input(buffer, sizeof buffer, timeout_ms);
    pending_.append(buffer, static_cast<std::size_t>(got));
  }

  // A decided sequence leaves the pending bytes: its keys queue up; the terminal's answer about
  // its background tells the presenter how to draw.
  void Take(const con::Decoded& d) {
    pending_.erase(0, d.consumed);
    keys_.insert(keys_.end(), d.keys.begin(), d.keys.end());
    if (d.background.empty()) return;
    con::Shade shade = con::ColourShade(d.background);
    if (shade != con::Shade::kUnknown)
      Send(presenter_.SetLight(con::Screen(), shade == con::Shade::kLight));
  }

  XtermPresenter presenter_{kCols, kRows};
  bool closed_ = false;
  std::string pending_;
  std::deque<con::KeyEvent> keys_;
};

}  // namespace

std::unique_ptr<con::Backend> OpenPage() {
  return std::make_unique<WebBackend>();
}

}  // namespace web
