// The web edition's console: the shared core's frames written to the page's terminal, the bytes
// typed into it read back. Every wait yields to the browser until a key or a timer wakes the
// program.
#include "web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "console/backend_core.h"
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
// The page hands over what one key or one paste typed at once, so a sequence still unfinished
// when nothing more is queued is decided now (a lone ESC is the Esc key).
constexpr int kEscapeDelayMs = 0;

con::Presenter MakePresenter() {
  con::TermCaps caps;
  con::LoadCaps(kTerminal, caps);
  con::GlyphSet glyphs = con::MakeGlyphs(caps, /*utf8=*/true);
  return con::Presenter(std::move(caps), glyphs, kRows, kCols);
}

class WebBackend final : public con::BackendCore {
 public:
  WebBackend() : BackendCore(MakePresenter(), kEscapeDelayMs, /*ask_background=*/true) {
    // The page's terminal is the program's alone and keeps no lines that scroll away: the game
    // draws on its only screen, where the last picture stays after the end by itself.
    Before(presenter_.Caps().enacs);
  }

  std::uint64_t TickMs() override { return static_cast<std::uint64_t>(lumano_clock_ms()); }

  void Restore(bool keep_screen) override {
    if (!Close()) return;
    const con::TermCaps& caps = presenter_.Caps();
    std::string out = caps.sgr0 + caps.rmacs + caps.cnorm;
    // The picture stays; what the page writes next goes below it.
    if (keep_screen)
      BelowPicture(out);
    else
      out += caps.clear;
    Send(out);
  }

 private:
  void Send(std::string_view bytes) override {
    if (!bytes.empty()) lumano_write(bytes.data(), static_cast<int>(bytes.size()));
  }

  // A wait for keys takes the typed bytes at once; they wait in `taken_bytes_` for Read.
  con::Woke Doze(bool input, std::uint64_t deadline) override {
    std::uint64_t now = TickMs();
    int left = deadline == 0 ? -1 : deadline > now ? static_cast<int>(deadline - now) : 0;
    if (!input) {
      if (left > 0) lumano_sleep(left);
      return con::Woke::kDeadline;
    }
    // Bytes already queued are taken even when the time is up.
    if (left == 0 && lumano_input_queued() == 0) return con::Woke::kDeadline;
    taken_ = lumano_wait_input(taken_bytes_, sizeof taken_bytes_, left);
    return taken_ > 0 ? con::Woke::kInput : con::Woke::kDeadline;
  }

  // What a wait took, else what the page has queued (taken at once).
  int Read(char* buffer, int capacity) override {
    if (taken_ == 0) return lumano_input_queued() != 0 ? lumano_wait_input(buffer, capacity, 0) : 0;
    int got = std::min(taken_, capacity);
    std::memcpy(buffer, taken_bytes_, static_cast<std::size_t>(got));
    taken_ = 0;
    return got;
  }

  bool Waiting() override { return taken_ > 0 || lumano_input_queued() != 0; }

  char taken_bytes_[256];
  int taken_ = 0;
};

}  // namespace

std::unique_ptr<con::Backend> OpenPage() {
  return std::make_unique<WebBackend>();
}

}  // namespace web
